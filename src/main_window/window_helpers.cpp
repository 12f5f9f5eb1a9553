/*
 * Picks a writable data folder, keeps the main window's always-on-top state, and carries out
 * picture export, modal dialogs, the help page and links. DataFolder and OnTop are the shared
 * state: GetDataFolder fills the first, which RequireDataFolder and SaveImageOf then read, and
 * SetFormOnTop sets the second, which ShowDialog reads to decide whether the main window must step
 * down first. Links and the help page both end in platform::OpenUrl, with failures reported on the
 * status line or, for links, in a message box.
 */
#include "main_window/window_helpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

#include "dialogs/forms.h"
#include "display/screenshot.h"
#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "platform/ui_seams.h"

namespace mainwin {

// Empty until GetDataFolder has found a usable base, and empty again when it finds none.
std::string DataFolder;
bool OnTop = false;

namespace {

// Creates the directory as part of the test, since a missing one cannot be checked for write
// access. Relative paths are refused because their meaning would move with the current directory,
// which SaveImageOf changes.
bool UsableBase(const QString& base) {
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) return false;
  const QString clean = QDir::cleanPath(base);
  // Checked on the cleaned path, so that "/tmp/.." counts as the root too.
  if (QDir(clean).isRoot()) return false;
  if (!QDir().mkpath(clean)) return false;
  QFileInfo info(clean);
  return info.isDir() && info.isWritable();
}

}  // namespace

// The first usable base wins, so the order of the list is the order of preference. A base "/data/"
// gives "/data/Veltrane"; that last folder is not created here but in RequireDataFolder.
std::string ChooseDataFolder(const std::vector<std::string>& bases) {
  for (const auto& b : bases) {
    const QString base = QString::fromStdString(b);
    if (UsableBase(base)) return (QDir::cleanPath(base) + "/Veltrane").toStdString();
  }
  return {};
}

std::string GetDataFolder() {
  const std::string user = std::to_string(static_cast<long long>(getuid()));
  // The user id keeps accounts that share one temp directory apart: id 1000 gets "veltrane-1000"
  // there. A home directory that is the root is passed as an empty base, which UsableBase skips.
  DataFolder = ChooseDataFolder({
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString(),
      QDir::homePath().toStdString() == QDir::rootPath().toStdString() ? std::string()
                                                                       : QDir::homePath().toStdString(),
      (QDir::tempPath() + "/veltrane-" + QString::fromStdString(user)).toStdString(),
  });
  return DataFolder;
}

bool RequireDataFolder() {
  // mkpath also succeeds for an existing folder, so calling this before each use recreates one
  // deleted in the meantime.
  if (!DataFolder.empty() && QDir().mkpath(QString::fromStdString(DataFolder))) return true;
  instrument::ShowStatus("No data folder available");
  return false;
}

void SetFormOnTop(QWidget& form, bool on) {
  // Changing the flag hides a top-level window; show it again in the same
  // place and size without taking the focus.
  const QPoint pos = form.pos();
  const QSize size = form.size();
  // Remembered so that only the show() below skips activation and the form's own setting survives.
  const bool noActivate = form.testAttribute(Qt::WA_ShowWithoutActivating);
  form.setWindowFlag(Qt::WindowStaysOnTopHint, on);
  form.move(pos);
  form.resize(size);
  form.setAttribute(Qt::WA_ShowWithoutActivating, true);
  form.show();
  form.setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
  OnTop = on;
}

// Without a form only the wish is recorded in OnTop.
void SetFormOnTop(QWidget* form, bool on) {
  if (form)
    SetFormOnTop(*form, on);
  else
    OnTop = on;
}

void ShowDialog(Form form) {
  if (auto dialog = dialogs::CreateForm(form)) ShowDialog(*dialog);
}

int ShowDialog(QDialog& form) {
  QWidget* main = frmKeysight::Instance();
  // A main window that stays on top could cover the dialog, so it steps down for the duration.
  // OnTop is false meanwhile, and a dialog opened from this one takes the short path.
  if (!OnTop || !main) return platform::ShowModal(form);
  SetFormOnTop(*main, false);
  const int result = platform::ShowModal(form);
  SetFormOnTop(*main, true);
  return result;
}

bool SaveBmp(const QImage& img, const std::string& file) {
  if (img.isNull() || file.empty()) return false;
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // export leaves an existing picture as it was.
  QSaveFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&out, "BMP");
  if (!writer.write(img)) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void SaveImage() { SaveImageOf(display::ScreenShotImage()); }

void SaveImageOf(const QImage& picture) {
  // Without a data folder the dialog opens in the platform's default folder.
  if (!DataFolder.empty()) QDir::setCurrent(QString::fromStdString(DataFolder));
  platform::FileDialogCall call;
  call.save = true;
  call.title = "Save BMP File";
  call.folder = DataFolder;
  call.filter = "BMP Files(*.bmp)|*.bmp";
  call.overwritePrompt = true;
  auto name = platform::FileDialog(call);
  if (!name) return;
  // The name exactly as typed: no extension is added.
  if (!SaveBmp(picture, *name)) instrument::ShowStatus("Image not saved: " + *name);
}

std::string HelpFilePath() {
  return (QCoreApplication::applicationDirPath() + "/Veltrane.html").toStdString();
}

void OpenHelpFile(const std::string& path) {
  const QString p = QString::fromStdString(path);
  if (!QFileInfo(p).isFile()) {
    instrument::ShowStatus("Help file not found: " + path);
    return;
  }
  if (!platform::OpenUrl(QUrl::fromLocalFile(p).toString().toStdString()))
    instrument::ShowStatus("Help file could not be opened: " + path);
}

void ShowHelpFile() { OpenHelpFile(HelpFilePath()); }

// Results above 32 mean success. A blank target or a file missing from an existing folder gives 2,
// a missing folder 3, an unreadable file 5, and a target no handler took 31.
int32_t ShellOpen(const std::string& target) {
  const QString t = QString::fromStdString(target).trimmed();
  if (t.isEmpty()) return 2;
  // A web address or other URL goes to its handler as it is; anything else
  // is a local document, checked first so the failure can be told apart.
  const QUrl url(t);
  // A scheme of one letter is a drive letter: "c:/a.txt" parses with scheme "c" and is treated as
  // a path, while "mailto:x" goes to its handler.
  const bool isUrl = url.isValid() && url.scheme().size() > 1 && url.scheme() != "file";
  QString open = t;
  if (!isUrl) {
    const QString path = url.scheme() == "file" ? url.toLocalFile() : t;
    QFileInfo info(path);
    if (!info.exists()) return info.dir().exists() ? 2 : 3;
    if (!info.isReadable()) return 5;
    open = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
  }
  // Qt only says whether a handler took it.
  return platform::OpenUrl(open.toStdString()) ? kShellOk : 31;
}

std::string ShellOpenMessage(int32_t code) {
  if (code > 32) return {};
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Access denied";
    case 8: return "Out of memory";
    case 11: return "invalid EXE file or mirror in EXE image";
    case 26: return "A sharing violation occured";
    case 27: return "incomplete or invalid file association";
    case 29: return "DDE transaction failed";
    case 30: return "DDE busy";
    case 31: return "No association for file extension";
    case 32: return "DLL not found";
    default: return "unknow error";
  }
}

void OpenLink(const std::string& target) {
  const int32_t r = ShellOpen(target);
  if (r > 32) return;
  platform::MsgBox(ShellOpenMessage(r), platform::MsgButtons::OK, platform::MsgIcon::None);
}

// Clears the variables only; window flags and folders on disk stay as they are.
void ResetWindowHelpers() {
  DataFolder.clear();
  OnTop = false;
}

}  // namespace mainwin
