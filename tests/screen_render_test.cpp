// Renders a full screen of four channels to a PNG in the test's working
// directory, so the picture can be looked at after a test run.
#include <QImage>

#include "display/screen.h"
#include "support/picture_folder.h"
#include "support/screen_fixture.h"

namespace {

TEST_F(ScreenTest, FourChannelScreenRendersToPng) {
  FillChannels(20000);
  instrument::DisplayLabels = true;
  instrument::Channels[1].Label = "CLK";
  instrument::Channels[2].Label = "DATA";
  instrument::TriggerHoldoff = 1e-6;
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "Veltrane bench";
  instrument::AnnotationColor = "WHITe";
  instrument::AnnotationBackground = "OPAQue";
  display::RefreshScreen();
  QImage screen = frmKeysight::picScreen.Image();
  ASSERT_FALSE(screen.isNull());
  EXPECT_TRUE(screen.save(PicturePath("screen_four_channels.png")));

  // Zoomed into the middle fifth: the overview strip shows the whole record.
  acquisition::ZoomStart = 8000;
  acquisition::ZoomEnd = 11999;
  acquisition::ZoomMode = 0;
  for (int ch = 1; ch <= 4; ++ch) {
    instrument::Channels[ch].FirstIndex = 8000;
    instrument::Channels[ch].LastIndex = 11999;
  }
  display::RefreshScreen();
  EXPECT_TRUE(frmKeysight::picScreen.Image().save(PicturePath("screen_zoomed.png")));
}

}  // namespace
