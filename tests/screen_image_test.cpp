// The oscilloscope's screen image imported over the real socket path from
// the simulated instrument: the lines it received, the bytes of
// "screen.bmp" and the picture of the "ScreenShoot" tab.
#include "acquisition/screen_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "display/surfaces.h"
#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "main_window/window_helpers.h"
#include "support/scopesim_fixture.h"

using ::testing::ElementsAre;

namespace {

const char* const kErr = ":SYSTem:ERRor?";
const char* const kInk = ":HARDcopy:INKSaver OFF";
const char* const kQuery = ":DISPlay:DATA? BMP8BIT, COLor";

class ScreenImageTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    mainwin::DataFolder = dir.path().toStdString();
    frmKeysight::lblScreen.SetView([this](const std::string& t) { status.push_back(t); });
    frmKeysight::picKeysight.SetBackColor(0x00FF00FF);
    frmKeysight::picKeysight.Resize(900, 500);
  }
  void TearDown() override {
    frmKeysight::lblScreen.SetView(nullptr);
    if (instrument::Connected) instrument::CloseInstrument();
    ScopeSimTest::TearDown();
  }
  // Opens the link; what it showed and sent on the way is forgotten.
  void Up() {
    Connect();
    ASSERT_TRUE(instrument::Connected);
    Fresh();
    status.clear();
  }
  std::string Path() const { return dir.filePath("screen.bmp").toStdString(); }
  std::string FileBytes() const {
    QFile f(QString::fromStdString(Path()));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  // The lines received since the last look, the error drain included.
  std::vector<std::string> Fresh() {
    std::vector<std::string> all = Received();
    std::vector<std::string> out(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    return out;
  }
  // What the instrument answers to the query now, asked over a connection of
  // its own once the link is closed: the block's data without header and LF.
  std::string Answer() {
    if (instrument::Connected) instrument::CloseInstrument();
    const std::string raw = RawQuery(sim->Port(), kQuery);
    if (raw.size() < 3 || raw[0] != '#') return {};
    const size_t digits = static_cast<size_t>(raw[1] - '0');
    return raw.substr(2 + digits, raw.size() - 3 - digits);
  }
  // The surface shows the image at its top-left corner, the background
  // colour elsewhere.
  static bool Shows(const QImage& picture) {
    const QImage shown = frmKeysight::picKeysight.Image().convertToFormat(QImage::Format_RGB32);
    const QImage want = picture.convertToFormat(QImage::Format_RGB32);
    if (shown.width() < want.width() || shown.height() < want.height()) return false;
    return shown.copy(0, 0, want.width(), want.height()) == want;
  }
  QTemporaryDir dir;
  std::vector<std::string> status;
  size_t seen = 0;
};

TEST_F(ScreenImageTest, TheAnswerBlockBecomesScreenBmpAndThePicture) {
  Up();
  acquisition::ImportScreenImage();

  EXPECT_THAT(Fresh(), ElementsAre(kInk, kErr, kQuery, kErr));
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 54u + 1024u + 800u * 480u);
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 385078", "Screen image written to " + Path()));
  EXPECT_EQ(ui.pointers, (std::vector<platform::Pointer>{platform::Pointer::Hourglass, platform::Pointer::Default}));
  EXPECT_TRUE(ui.boxes.empty());
  const QImage picture(QString::fromStdString(Path()));
  ASSERT_EQ(picture.size(), QSize(800, 480));
  EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
  EXPECT_TRUE(Shows(picture));
  // Ink saver off: the dark screen colours (black inside the graticule).
  EXPECT_EQ(picture.pixelColor(100, 100), QColor(0, 0, 0));
  // Exactly the bytes the instrument answers.
  EXPECT_EQ(bytes, Answer());
}

TEST_F(ScreenImageTest, ASecondImportReplacesTheFileWholeAlsoWhenShorter) {
  Up();
  acquisition::ImportScreenImage();
  ASSERT_EQ(FileBytes().size(), 385078u);
  instrument::SendCommand(":SIMulator:IMAGe 321,200");
  status.clear();
  Fresh();
  acquisition::ImportScreenImage();
  EXPECT_THAT(Fresh(), ElementsAre(kInk, kErr, kQuery, kErr));
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 54u + 1024u + 324u * 200u);  // rows padded to four bytes
  EXPECT_EQ(status.front(), "Screen image bytes: " + std::to_string(bytes.size()));
  const QImage picture(QString::fromStdString(Path()));
  ASSERT_EQ(picture.size(), QSize(321, 200));
  EXPECT_TRUE(Shows(picture));
  // The rest of the surface no longer shows the larger image.
  EXPECT_EQ(frmKeysight::picKeysight.Image().pixelColor(600, 300), QColor(255, 0, 255));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"screen.bmp"});
  EXPECT_EQ(bytes, Answer());
}

TEST_F(ScreenImageTest, AnUnreadableImageIsWrittenButThePictureStays) {
  Up();
  acquisition::ImportScreenImage();
  const QImage before = frmKeysight::picKeysight.Image();
  instrument::SendCommand(":SIMulator:IMAGe:BROKen 1");
  status.clear();
  acquisition::ImportScreenImage();
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 385078u);
  EXPECT_EQ(bytes.substr(0, 54), std::string(54, '\0'));
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 385078", "Screen image written to " + Path()));
  EXPECT_EQ(frmKeysight::picKeysight.Image(), before);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
  EXPECT_EQ(bytes, Answer());
}

// Nothing arrived: the last image file is not replaced by an empty one, and
// nothing is said to be written.
TEST_F(ScreenImageTest, AnEmptyAnswerKeepsTheLastImage) {
  Up();
  acquisition::ImportScreenImage();
  const std::string old = FileBytes();
  const QImage before = frmKeysight::picKeysight.Image();
  instrument::SendCommand(":SIMulator:IMAGe 0,0");
  status.clear();
  Fresh();
  acquisition::ImportScreenImage();
  EXPECT_THAT(Fresh(), ElementsAre(kInk, kErr, kQuery, kErr));
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 0"));
  EXPECT_EQ(FileBytes(), old);
  EXPECT_EQ(frmKeysight::picKeysight.Image(), before);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

TEST_F(ScreenImageTest, WhileTheLinkIsDownNothingIsSentOrWritten) {
  Up();
  instrument::CloseInstrument();
  Fresh();
  acquisition::ImportScreenImage();
  EXPECT_TRUE(Fresh().empty());
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 0"));
  EXPECT_EQ(FileBytes(), "<missing>");
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

TEST_F(ScreenImageTest, WithoutADataFolderNothingIsWrittenAnywhere) {
  Up();
  mainwin::DataFolder.clear();
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir.path());
  acquisition::ImportScreenImage();
  QDir::setCurrent(cwd);
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 385078", "No data folder available"));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_FALSE(QFile::exists("/screen.bmp"));
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

TEST_F(ScreenImageTest, AFileThatCannotBeReplacedStaysAsItWas) {
  Up();
  // "screen.bmp" is a folder here: it cannot be replaced by a file.
  ASSERT_TRUE(QDir(dir.path()).mkdir("screen.bmp"));
  acquisition::ImportScreenImage();
  EXPECT_THAT(status, ElementsAre("Screen image bytes: 385078", "Screen image not written to " + Path()));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(Path())).isDir());
  EXPECT_EQ(frmKeysight::picKeysight.Image().pixelColor(10, 10), QColor(255, 0, 255));
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

}  // namespace
