#pragma once
// Seams for everything that would block or wait: message boxes, the busy
// pointer, sleeps and yields to queued events. The program uses the Qt
// defaults; tests install their own answers so nothing blocks or waits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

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

// A file dialog: open or save, with its initial folder, title, proposed name
// and filter in the form "Description(*.ext)|*.ext" (pairs separated by "|").
struct FileDialogCall {
  bool save = false;
  std::string title;
  std::string folder;
  std::string filter;
  std::string proposedName;
  bool overwritePrompt = false;  // save only
};

struct UiSeams {
  std::function<MsgResult(const MsgBoxCall&)> msgBox;
  std::function<void(Pointer)> setPointer;
  std::function<void(int ms)> sleep;
  std::function<void()> doEvents;
  // Shows a dialog modally and returns its result when it has closed.
  std::function<int(QDialog&)> showModal;
  // The chosen file name, or nullopt when the user cancelled.
  std::function<std::optional<std::string>(const FileDialogCall&)> fileDialog;
  // Opens a document or web address (a URL) with the desktop's handler;
  // false when no handler took it.
  std::function<bool(const std::string& url)> openUrl;
  std::function<void()> endProgram;  // ends the program at once
  // Runs over and over while the program waits for the instrument (before
  // each slice of a wait, and before each read that blocks inside a vendor
  // library or a driver). It keeps the window painted and shows the
  // busy pointer once the program has been talking to the instrument for
  // more than a moment. It handles no user input and no timer, so nothing
  // re-enters the program inside a wait.
  std::function<void()> whileWaiting;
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
int ShowModal(QDialog& dialog);
std::optional<std::string> FileDialog(const FileDialogCall& call);
bool OpenUrl(const std::string& url);
// Called by the instrument layer while it waits (see whileWaiting).
void WhileWaiting();
// The program's own whileWaiting: paints the widgets that asked to be
// painted (and nothing else runs), and after a moment of waiting shows the
// busy pointer until the program is back in its event loop.
void KeepWindowPainted();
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
  // Modal dialogs are never shown: each one is counted, onDialog runs
  // instead (while the dialog would be open) and its result is returned.
  int dialogs = 0;
  std::function<int(QDialog&)> onDialog;
  // File dialogs answer from a queue (cancel when it is empty).
  std::vector<FileDialogCall> fileDialogs;
  std::vector<std::optional<std::string>> fileAnswers;
  // Nothing is ever launched: the URLs are recorded and openResult answered.
  std::vector<std::string> opened;
  bool openResult = true;
  // Waits on the instrument: each slice is counted and onWait runs.
  int waits = 0;
  std::function<void()> onWait;
};

}  // namespace platform
