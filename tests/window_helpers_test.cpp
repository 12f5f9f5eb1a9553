// Data folder, always-on-top, modal dialogs, BMP export, help file and
// opening documents or web addresses.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "display/screen.h"
#include "display/screen_shoot.h"
#include "display/screenshot.h"
#include "display/surfaces.h"
#include "main_window/frmKeysight.h"
#include "main_window/window_helpers.h"
#include "support/startup_fixture.h"

namespace {

// The fatal check returns from this helper alone, so the calling test carries on after a failed
// open. The file is flushed and closed when f goes out of scope, which lets callers read it
// straight after the call.
void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// A single colour and a known size are enough to check a saved copy by its dimensions and one
// pixel.
QImage Picture() {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  return img;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// temporary folder, removed again when the fixture is destroyed.
class WindowHelpers : public StateTest {
 protected:
  // This runs before tmp is destroyed, so the process no longer stands in the temporary folder
  // when that folder is removed.
  void TearDown() override {
    QDir::setCurrent(cwd);  // the image dialog makes the data folder current
    StateTest::TearDown();
  }
  // Captured while the fixture is constructed, before a test body can change the current folder.
  QString cwd = QDir::currentPath();
  QTemporaryDir tmp;
};

TEST_F(WindowHelpers, ShellResultCodesHaveTheirMessages) {
  const std::map<int, std::string> named = {
      {2, "File not found"},
      {3, "Path not found"},
      {5, "Access denied"},
      {8, "Out of memory"},
      {11, "invalid EXE file or mirror in EXE image"},
      {26, "A sharing violation occured"},
      {27, "incomplete or invalid file association"},
      {29, "DDE transaction failed"},
      {30, "DDE busy"},
      {31, "No association for file extension"},
      {32, "DLL not found"},
  };
  // The range runs past both ends of the table. Code 4 falls in a gap and gets the general text,
  // 32 is the last code with a message, and 33 is the first to give an empty one.
  for (int code = -1; code <= 40; ++code) {
    auto it = named.find(code);
    const std::string expected = code > 32 ? "" : it != named.end() ? it->second : "unknow error";
    EXPECT_EQ(mainwin::ShellOpenMessage(code), expected) << code;
  }
}

// The code tells two kinds of failure apart. A missing file (2) or missing folder (3) is found
// before anything reaches the desktop, while 31 means the target was handed over and the desktop
// refused it.
TEST_F(WindowHelpers, ShellOpenTellsWhatHappened) {
  WriteFile(tmp.filePath("guide.txt"), "x");
  struct Case {
    std::string target;
    bool handlerTakesIt;
    int32_t code;
    // True when the target must have been handed to the desktop, whatever the desktop then
    // answered.
    bool launched;
  } cases[] = {
      {tmp.filePath("guide.txt").toStdString(), true, mainwin::kShellOk, true},
      {tmp.filePath("guide.txt").toStdString(), false, 31, true},
      {QUrl::fromLocalFile(tmp.filePath("guide.txt")).toString().toStdString(), true, mainwin::kShellOk, true},
      {tmp.filePath("missing.txt").toStdString(), true, 2, false},
      {tmp.filePath("nowhere/missing.txt").toStdString(), true, 3, false},
      {"", true, 2, false},
      {"https://veltrane.invalid/manual", true, mainwin::kShellOk, true},
      {"mailto:someone@veltrane.invalid", false, 31, true},
  };
  for (const auto& c : cases) {
    // The record grows with every open, so it is emptied to make the count below belong to this
    // case.
    ui.opened.clear();
    ui.openResult = c.handlerTakesIt;
    EXPECT_EQ(mainwin::ShellOpen(c.target), c.code) << c.target;
    EXPECT_EQ(ui.opened.size(), c.launched ? 1u : 0u) << c.target;
  }
  ui.opened.clear();
  ui.openResult = true;
  // A web address must arrive unchanged, query part included. A plain path arrives as a file URL
  // instead, which is why the check further down converts it back before comparing.
  mainwin::ShellOpen("https://veltrane.invalid/a?b=c");
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(ui.opened[0], "https://veltrane.invalid/a?b=c");
  ui.opened.clear();
  mainwin::ShellOpen(tmp.filePath("guide.txt").toStdString());
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(ui.opened[0])).toLocalFile(), tmp.filePath("guide.txt"));
}

TEST_F(WindowHelpers, OpenLinkShowsAMessageOnlyForAFailure) {
  ui.openResult = false;
  mainwin::OpenLink("https://veltrane.invalid/");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No association for file extension");
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::None);
  EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::OK);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  // The desktop still refuses everything here, yet the text is the one for code 2, because the
  // missing file is noticed first.
  mainwin::OpenLink(tmp.filePath("missing.pdf").toStdString());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "File not found");
  ui.openResult = true;
  mainwin::OpenLink("https://veltrane.invalid/");
  // The count stays at the two earlier boxes, so a successful open adds none.
  EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(WindowHelpers, DataFolderIsTheFirstUsablePerUserPlace) {
  WriteFile(tmp.filePath("plain"), "x");
  const std::string good = tmp.filePath("data").toStdString();
  const std::string blocked = tmp.filePath("plain/sub").toStdString();  // inside a file
  EXPECT_EQ(mainwin::ChooseDataFolder({good}), good + "/Veltrane");
  // The empty entry, the root, the relative path and the folder below a plain file are all passed
  // over. The last entry wins, and its trailing slash must not be doubled in the result.
  EXPECT_EQ(mainwin::ChooseDataFolder({"", "/", "relative/place", blocked, good + "/"}), good + "/Veltrane");
  EXPECT_EQ(mainwin::ChooseDataFolder({"", "/", blocked}), "");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(good)).isDir());  // the base is made, not the subfolder
  EXPECT_FALSE(QFileInfo(QString::fromStdString(good + "/Veltrane")).exists());
}

TEST_F(WindowHelpers, DataFolderFollowsXdgDataHomeThenFallsBack) {
  WriteFile(tmp.filePath("plain"), "x");
  {
    ScopedEnv data("XDG_DATA_HOME", tmp.filePath("share").toUtf8());
    EXPECT_EQ(mainwin::GetDataFolder(), (tmp.filePath("share") + "/Veltrane").toStdString());
    // The result is also stored in the shared DataFolder, which the saving functions use later.
    EXPECT_EQ(mainwin::DataFolder, (tmp.filePath("share") + "/Veltrane").toStdString());
  }
  {
    // Both variables point below a plain file, where no folder can be created, so neither per-user
    // place works and the choice falls to the temporary folder.
    ScopedEnv data("XDG_DATA_HOME", tmp.filePath("plain/share").toUtf8());
    ScopedEnv home("HOME", tmp.filePath("plain/home").toUtf8());
    const std::string folder = mainwin::GetDataFolder();
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test. The part after the dash is left open.
    EXPECT_EQ(folder.rfind(QDir::tempPath().toStdString() + "/veltrane-", 0), 0u) << folder;
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).fileName(), "Veltrane");
  }
}

TEST_F(WindowHelpers, NoDataFolderIsReportedAndNothingIsMade) {
  mainwin::DataFolder.clear();
  EXPECT_FALSE(mainwin::RequireDataFolder());
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "No data folder available");
  // Neither d nor the folder inside it exists yet, so both levels have to be created.
  mainwin::DataFolder = tmp.filePath("d/Veltrane").toStdString();
  // Clears the failure text, so the last check proves that success writes no caption of its own.
  frmKeysight::lblScreen.SetCaption("");
  EXPECT_TRUE(mainwin::RequireDataFolder());
  EXPECT_TRUE(QFileInfo(tmp.filePath("d/Veltrane")).isDir());
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

TEST_F(WindowHelpers, SavingAnImageUsesTheNameAsTyped) {
  mainwin::DataFolder = tmp.path().toStdString();
  const std::string name = tmp.filePath("capture").toStdString();  // no extension
  // Queues the name that the next file dialog returns as the user's choice.
  ui.fileAnswers.push_back(name);
  mainwin::SaveImageOf(Picture());
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  const auto& call = ui.fileDialogs[0];
  EXPECT_TRUE(call.save);
  EXPECT_EQ(call.title, "Save BMP File");
  EXPECT_EQ(call.folder, mainwin::DataFolder);
  EXPECT_EQ(call.filter, "BMP Files(*.bmp)|*.bmp");
  EXPECT_EQ(call.proposedName, "");
  EXPECT_TRUE(call.overwritePrompt);
  // The format is named because the file name has no extension to suggest it.
  QImage back(QString::fromStdString(name), "BMP");
  EXPECT_EQ(back.size(), QSize(64, 48));
  EXPECT_EQ(back.pixelColor(10, 10), QColor(Qt::yellow));
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"capture"});  // no temporary left
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

TEST_F(WindowHelpers, TheToolSavesTheDrawnScreenAsABitmapUnderANameWithoutExtension) {
  // The program's own screen drawn and copied to the screen-shot tab, then
  // saved under a bare name: the format comes from the save, not the name.
  frmKeysight::picScreen.Resize(800, 520);
  frmKeysight::picKeysight.Resize(800, 520);  // as the tab sizes it
  display::DrawScreen(false, true);
  // The copy takes what the previous call drew, and SaveImage then works from that copy, so the
  // three steps must stay in this order.
  display::CopyScreenToScreenShoot();
  ASSERT_FALSE(display::ScreenShotImage().isNull());
  mainwin::DataFolder = tmp.path().toStdString();
  for (const char* name : {"shot", "shot.png", "shot.", "v1.2 bench"}) {
    ui.fileAnswers.push_back(tmp.filePath(name).toStdString());
    mainwin::SaveImage();
    QFile f(tmp.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(f.read(2) == "BM") << name;  // a Windows bitmap whatever the name says
    QImage back(tmp.filePath(name), "BMP");
    EXPECT_EQ(back.size(), display::ScreenShotImage().size()) << name;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "") << name;
  }
}

TEST_F(WindowHelpers, CancelledImageDialogWritesNothing) {
  mainwin::DataFolder = tmp.path().toStdString();
  // No answer was queued, so the dialog counts as cancelled.
  mainwin::SaveImageOf(Picture());
  EXPECT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

// One case fails because the target folder does not exist, the other because there is no picture
// to write. The second names an existing file, whose content must survive the failed attempt.
TEST_F(WindowHelpers, FailedImageSaveIsReportedAndKeepsTheOldFile) {
  WriteFile(tmp.filePath("old.bmp"), "previous");
  struct Case {
    QImage picture;
    QString file;
  } cases[] = {
      {Picture(), tmp.filePath("missing/dir/shot.bmp")},
      {QImage(), tmp.filePath("old.bmp")},  // an empty screen shot
  };
  for (const auto& c : cases) {
    frmKeysight::lblScreen.SetCaption("");
    ui.fileAnswers.push_back(c.file.toStdString());
    mainwin::SaveImageOf(c.picture);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Image not saved: " + c.file.toStdString());
  }
  QFile old(tmp.filePath("old.bmp"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "previous");
  // A failed save must not create the missing folder either.
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("missing")));
}

TEST_F(WindowHelpers, SavingReplacesAnExistingImageWhole) {
  // The old file is made far larger than the new one: 64 x 48 pixels at 4 bytes are 12288 bytes
  // plus headers. If the save wrote over the start and left the tail, the size would remain
  // 100000.
  WriteFile(tmp.filePath("shot.bmp"), QByteArray(100000, 'x'));
  ASSERT_TRUE(mainwin::SaveBmp(Picture(), tmp.filePath("shot.bmp").toStdString()));
  QFile f(tmp.filePath("shot.bmp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("BM"));
  EXPECT_LT(bytes.size(), 100000);
}

// Three outcomes are covered: a missing file is reported without asking the desktop, an opened one
// leaves the caption empty, and a refused one gets a different message from a missing one.
TEST_F(WindowHelpers, HelpFileOpensWithTheDesktopOrIsReportedMissing) {
  mainwin::OpenHelpFile(tmp.filePath("Veltrane.html").toStdString());
  EXPECT_TRUE(ui.opened.empty());
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Help file not found: " + tmp.filePath("Veltrane.html").toStdString());

  const QString guide = QString(SOURCE_DIR) + "/docs/Veltrane.html";
  frmKeysight::lblScreen.SetCaption("");
  mainwin::OpenHelpFile(guide.toStdString());
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(ui.opened[0])).toLocalFile(), guide);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");

  ui.openResult = false;
  mainwin::OpenHelpFile(guide.toStdString());
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Help file could not be opened: " + guide.toStdString());
}

// The two files are compared byte for byte, so a guide edited in the sources fails here until it
// is copied beside the program again.
TEST_F(WindowHelpers, TheGuideIsInstalledBesideTheProgram) {
  const QString beside = QFileInfo(QString(VELTRANE_PATH)).absolutePath() + "/Veltrane.html";
  QFile installed(beside), source(QString(SOURCE_DIR) + "/docs/Veltrane.html");
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly)) << beside.toStdString();
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(installed.readAll(), source.readAll());
}

class OnTopTest : public StateTest {
 protected:
  // Reads the flag from the window itself rather than from mainwin::OnTop, so the tests can check
  // that the two agree.
  bool TopMost() const { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
  frmKeysight::Window window;
};

// In Qt, changing the flags of a window hides it and may move it. The switch therefore has to
// restore place and size and show the window again. It was not shown beforehand, so the visibility
// check proves that the switch did it.
TEST_F(OnTopTest, SwitchKeepsPlaceAndSizeAndShowsTheWindow) {
  window.move(50, 60);
  window.resize(900, 700);
  mainwin::SetFormOnTop(window, true);
  EXPECT_TRUE(TopMost());
  EXPECT_TRUE(mainwin::OnTop);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), QPoint(50, 60));
  EXPECT_EQ(window.size(), QSize(900, 700));
  mainwin::SetFormOnTop(window, false);
  EXPECT_FALSE(TopMost());
  EXPECT_FALSE(mainwin::OnTop);
  EXPECT_EQ(window.pos(), QPoint(50, 60));
  EXPECT_EQ(window.size(), QSize(900, 700));
}

TEST_F(OnTopTest, DialogTakesATopMostWindowOutOfTheBandWhileOpen) {
  window.show();
  mainwin::SetFormOnTop(window, true);
  QDialog dialog;
  std::vector<bool> topMostDuring;
  // The callback runs while ShowDialog is waiting for its result, the one moment when the lowered
  // state can be seen. Comparing the whole vector with one false also proves that it ran once.
  ui.onDialog = [&](QDialog& d) {
    EXPECT_EQ(&d, &dialog);
    topMostDuring.push_back(TopMost());
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(mainwin::ShowDialog(dialog), QDialog::Accepted);
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_EQ(topMostDuring, std::vector<bool>{false});
  EXPECT_TRUE(TopMost());
  // The setting is still on afterwards: the window left the topmost band just for the time of the
  // dialog.
  EXPECT_TRUE(mainwin::OnTop);
}

TEST_F(OnTopTest, DialogLeavesANormalWindowAlone) {
  window.show();
  // The complete flag set is kept, not just the topmost bit, so any other change during or after
  // the dialog would show up too.
  const auto flags = window.windowFlags();
  QDialog dialog;
  std::vector<Qt::WindowFlags> during;
  ui.onDialog = [&](QDialog&) {
    during.push_back(window.windowFlags());
    return int(QDialog::Rejected);
  };
  EXPECT_EQ(mainwin::ShowDialog(dialog), QDialog::Rejected);
  // Stops the test before the first element is read if the dialog never ran.
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0], flags);
  EXPECT_EQ(window.windowFlags(), flags);
  EXPECT_FALSE(mainwin::OnTop);
}

}  // namespace
