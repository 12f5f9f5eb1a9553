#pragma once
// A screen with records whose samples fall on round times (sample i at i µs,
// the record spanning the graticule exactly), a laid-out spectrum view, and
// helpers to place the mouse by fractions of the graticule.
#include <QLocale>
#include <functional>

#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "display/cursors.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/screen.h"
#include "main_window/frmKeysight.h"
#include "support/screen_fixture.h"

class CursorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    saved_ = QLocale();
    QLocale::setDefault(QLocale::c());
    ClearSpectrumValues();
    display::Markers.fill(display::MarkerState{});
    display::MarkerSize = 100;
  }
  void TearDown() override {
    ClearSpectrumValues();
    display::Markers.fill(display::MarkerState{});
    display::MarkerSize = 0;
    QLocale::setDefault(saved_);
    ScreenTest::TearDown();
  }
  static void ClearSpectrumValues() {
    using namespace acquisition;
    SpectrumLevels.clear();
    FreqAxis.clear();
    SpectrumTop = SpectrumBottom = FreqStart = FreqStop = 0;
  }

  // Channels 1..channels hold n samples, sample i at i µs, scale 0.5 V/div,
  // offset 0; ten divisions show exactly the record, so sample i lies at
  // i / (n - 1) of the graticule's width. The time view is drawn.
  void Load(int32_t n, const std::function<double(int32_t)>& volts, int channels = 1) {
    using namespace acquisition;
    FillChannels(n, channels);
    TimebaseScale = n * 1e-6 / 10;
    for (int ch = 1; ch <= channels; ++ch) {
      XIncrement[ch] = 1e-6;
      XOrigin[ch] = 0;
      for (int32_t i = 0; i < n; ++i) {
        Times[ch][i] = i * 1e-6;
        Volts[ch][i] = volts(i);
      }
      instrument::Channels[ch].Scale = 0.5;
      instrument::Channels[ch].Offset = 0;
    }
    display::Cursors[1].Source = display::Cursors[2].Source = 1;
    display::RefreshScreen();
  }

  // A stored spectrum of N = 1024 at 1000 kSa/s (bins 0..512 up to 500 kHz),
  // every level at -120 dBV, the view from 0 dBV down to -160 dBV.
  void Spectrum() {
    using namespace acquisition;
    FillChannels(1024, 1);
    display::Cursors[1].Source = display::Cursors[2].Source = 1;
    instrument::ScopeView = false;
    instrument::FftChannel = 1;
    FftScale = 0;
    FftLength = 1024;
    SampleRateK = 1000;
    SpectrumLevels.assign(1025, -120);
    FreqAxis.assign(1025, 0);
    for (size_t j = 0; j < FreqAxis.size(); ++j) FreqAxis[j] = j * 500000.0 / 512;
    SpectrumTop = 0;
    SpectrumBottom = -160;
    ZoomStart = 0;
    ZoomEnd = 512;
    FreqStart = 0;
    FreqStop = 500000;
    SpectrumReady = true;
    display::DrawScreen(true, false);
  }

  static double XAt(double fraction) {
    return display::GridLeft + fraction * (display::GridRight - display::GridLeft);
  }
  // The height `div` divisions above the graticule's centre.
  static double YAt(double div) {
    using display::GridBottom;
    using display::GridTop;
    return (GridTop + GridBottom) / 2 - div * (GridBottom - GridTop) / 8;
  }
  static void Click(int16_t button, double x, double y) {
    display::picScreen_MouseDown(button, 0, static_cast<float>(x), static_cast<float>(y));
    display::picScreen_MouseUp(button, 0, static_cast<float>(x), static_cast<float>(y));
  }
  static std::string Status() { return frmKeysight::lblScreen.Caption(); }

 private:
  QLocale saved_;
};
