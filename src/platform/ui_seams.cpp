/*
 * Routes what could block through one replaceable set of functions: the public calls do little but
 * forward to g_seams, which starts with the Qt versions and which FakeUi overwrites with recording
 * ones. The pointer has two layers, the one asked for through SetPointer and an hourglass that
 * long waits put over it. The first KeepWindowPainted of a wait starts a clock and queues EndTalk,
 * which runs when events are processed again, stops the clock and takes that hourglass away.
 */
#include "platform/ui_seams.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

Pointer g_pointer = Pointer::Default;

// The talk with the instrument since the program last ran its event loop:
// when it began, and whether the waits put up the busy pointer.
using WaitClock = std::chrono::steady_clock;
constexpr auto kMoment = std::chrono::milliseconds(250);
std::optional<WaitClock::time_point> g_talkStart;
bool g_waitPointer = false;

MsgResult QtMsgBox(const MsgBoxCall& c) {
  // Without a QApplication no widget may exist; the answer is then OK whichever buttons were asked
  // for.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MsgResult::OK;
  QMessageBox box;
  box.setText(QString::fromStdString(c.text));
  box.setWindowTitle(QString::fromStdString(c.title));
  switch (c.icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
  }
  switch (c.buttons) {
    case MsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::OK;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
  }
}

void QtSetPointer(Pointer p) {
  // Override cursors form a stack. Emptying it first leaves at most one on it after each call, and
  // none for Default.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (p == Pointer::Hourglass) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  if (p == Pointer::ArrowHourglass) QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

// "BMP Files(*.bmp)|*.bmp" to Qt's "BMP Files(*.bmp)": Qt takes the patterns
// from the parentheses of each description.
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Takes description and pattern in pairs: "Images|*.bmp;*.png" gives "Images (*.bmp *.png)", as
  // Qt separates patterns by spaces. A description with its own parenthesis is kept as it is, and
  // so is a last one without a pattern.
  for (int i = 0; i < parts.size(); i += 2) {
    QString desc = parts[i];
    QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
    if (!pattern.isEmpty() && !desc.contains('(')) desc += " (" + pattern.replace(';', ' ') + ")";
    out << desc;
  }
  return out.join(";;");
}

std::optional<std::string> QtFileDialog(const FileDialogCall& c) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QString start = QString::fromStdString(c.folder);
  if (!c.proposedName.empty())
    start = start.isEmpty() ? QString::fromStdString(c.proposedName)
                            : start + "/" + QString::fromStdString(c.proposedName);
  QFileDialog::Options opts;
  if (c.save && !c.overwritePrompt) opts |= QFileDialog::DontConfirmOverwrite;
  QString name = c.save ? QFileDialog::getSaveFileName(nullptr, QString::fromStdString(c.title), start,
                                                       QtFilter(c.filter), nullptr, opts)
                        : QFileDialog::getOpenFileName(nullptr, QString::fromStdString(c.title), start,
                                                       QtFilter(c.filter), nullptr, opts);
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

UiSeams RealSeams() {
  UiSeams s;
  s.msgBox = QtMsgBox;
  s.setPointer = QtSetPointer;
  // The test keeps a negative time from turning into a huge unsigned one.
  s.sleep = [](int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
  };
  // User input is delivered here too, so handlers can run inside DoEvents and callers must expect
  // program state to change across it.
  s.doEvents = [] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  };
  s.showModal = [](QDialog& d) { return d.exec(); };
  s.fileDialog = QtFileDialog;
  s.openUrl = [](const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  };
  // Static objects are destroyed and exit handlers run, but locals of the calling functions are
  // not unwound.
  s.endProgram = [] { std::exit(EXIT_FAILURE); };
  s.whileWaiting = KeepWindowPainted;
  return s;
}

UiSeams g_seams = RealSeams();

// Back in the event loop (or a yield let queued events run): the program is
// responsive again and the pointer says so.
void EndTalk() {
  g_talkStart.reset();
  // When the waits put up no hourglass the pointer is left alone, so one set by the program
  // outlives the talk.
  if (!g_waitPointer) return;
  g_waitPointer = false;
  g_seams.setPointer(g_pointer);
}

}  // namespace

UiSeams& Seams() { return g_seams; }
void ResetUiSeams() {
  g_seams = RealSeams();
  g_pointer = Pointer::Default;
  g_talkStart.reset();
  g_waitPointer = false;
}

MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) {
  return g_seams.msgBox(MsgBoxCall{text, buttons, icon, title});
}

void SetPointer(Pointer p) {
  g_pointer = p;
  g_waitPointer = false;  // the pointer asked for replaces the waits' one
  g_seams.setPointer(p);
}
Pointer CurrentPointer() { return g_pointer; }
void SleepMs(int ms) { g_seams.sleep(ms); }
void DoEvents() { g_seams.doEvents(); }
int ShowModal(QDialog& dialog) { return g_seams.showModal(dialog); }
std::optional<std::string> FileDialog(const FileDialogCall& call) { return g_seams.fileDialog(call); }
bool OpenUrl(const std::string& url) { return g_seams.openUrl(url); }
void EndProgram() { g_seams.endProgram(); }
// Only this seam may be left empty; calling another empty one throws std::bad_function_call.
void WhileWaiting() {
  if (g_seams.whileWaiting) g_seams.whileWaiting();
}

void KeepWindowPainted() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const auto now = WaitClock::now();
  // With calls at 0, 200 and 260 ms the first starts the clock, the second only repaints and the
  // third puts up the hourglass, being past 250. A pointer other than Default, set by the program,
  // is left as it is.
  if (!g_talkStart) {
    g_talkStart = now;
    // Runs once the event loop runs again, not inside this wait.
    QTimer::singleShot(0, QCoreApplication::instance(), EndTalk);
  } else if (!g_waitPointer && g_pointer == Pointer::Default && now - *g_talkStart > kMoment) {
    g_waitPointer = true;
    // Goes to the seam and not through SetPointer, which would record the hourglass as asked for
    // and clear the flag, leaving EndTalk nothing to undo.
    g_seams.setPointer(Pointer::Hourglass);
  }
  // Only the repaints the widgets asked for: no input, no timer, no other
  // posted event is delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

FakeUi::FakeUi() {
  // The functions installed here capture this object, so the destructor has to put others in their
  // place.
  g_seams.msgBox = [this](const MsgBoxCall& c) {
    boxes.push_back(c);
    if (!answers.empty()) {
      MsgResult r = answers.front();
      answers.erase(answers.begin());
      return r;
    }
    // OKCancel falls under default and gets OK.
    switch (c.buttons) {
      case MsgButtons::YesNo:
      case MsgButtons::YesNoCancel: return MsgResult::Yes;
      default: return MsgResult::OK;
    }
  };
  g_seams.setPointer = [this](Pointer p) { pointers.push_back(p); };
  g_seams.sleep = [this](int ms) { sleeps.push_back(ms); };
  g_seams.doEvents = [this] {
    ++yields;
    if (onYield) onYield();
  };
  g_seams.showModal = [this](QDialog& d) {
    ++dialogs;
    // 0 is what a rejected QDialog returns.
    return onDialog ? onDialog(d) : 0;
  };
  g_seams.fileDialog = [this](const FileDialogCall& c) -> std::optional<std::string> {
    fileDialogs.push_back(c);
    // An empty queue and a queued nullopt both read as a cancelled dialog.
    if (fileAnswers.empty()) return std::nullopt;
    auto r = fileAnswers.front();
    fileAnswers.erase(fileAnswers.begin());
    return r;
  };
  g_seams.openUrl = [this](const std::string& url) {
    opened.push_back(url);
    return openResult;
  };
  g_seams.endProgram = [this] { ++programEnds; };
  // Stands in for KeepWindowPainted, so WhileWaiting neither repaints nor changes the pointer
  // under the fake.
  g_seams.whileWaiting = [this] {
    ++waits;
    if (onWait) onWait();
  };
}

FakeUi::~FakeUi() { ResetUiSeams(); }

}  // namespace platform
