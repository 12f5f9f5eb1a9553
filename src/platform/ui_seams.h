#pragma once
// Seams for everything that would block or wait: message boxes, the busy
// pointer, sleeps and yields to queued events. The program uses the Qt
// defaults; tests install their own answers so nothing blocks or waits.
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MsgBoxCall {
  std::string text;
  MsgButtons buttons = MsgButtons::OK;
  MsgIcon icon = MsgIcon::None;
  std::string title;
};

enum class Pointer { Default, Hourglass, ArrowHourglass };

struct UiSeams {
  std::function<MsgResult(const MsgBoxCall&)> msgBox;
  std::function<void(Pointer)> setPointer;
  std::function<void(int ms)> sleep;
  std::function<void()> doEvents;
  std::function<void()> endProgram;  // ends the program at once
};

// The seams in force. Replace members to intercept; ResetUiSeams() restores
// the real Qt behaviour.
UiSeams& Seams();
void ResetUiSeams();

MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const std::string& title = "Veltrane");
void SetPointer(Pointer p);
Pointer CurrentPointer();
void SleepMs(int ms);
void DoEvents();
// Ends the program now (after a failure it cannot go on from). Under FakeUi
// it only records the call and returns.
void EndProgram();

// Keeps the busy pointer for a scope and restores the default pointer on
// every exit, early returns and exceptions included.
class BusyPointer {
 public:
  explicit BusyPointer(Pointer p) { SetPointer(p); }
  ~BusyPointer() { SetPointer(Pointer::Default); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Test helper: records every call and answers message boxes from a queue
// (OK / the first button when the queue is empty). Installing it replaces
// the seams; destroying it restores the real ones.
class FakeUi {
 public:
  FakeUi();
  ~FakeUi();
  std::vector<MsgBoxCall> boxes;
  std::vector<MsgResult> answers;  // consumed front to back
  std::vector<int> sleeps;
  int yields = 0;
  std::vector<Pointer> pointers;
  int programEnds = 0;
  std::function<void()> onYield;  // runs inside each DoEvents, e.g. to simulate a click
};

}  // namespace platform
