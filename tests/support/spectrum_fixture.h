#pragma once
// The spectrum view of a 1200 x 780 pixel screen over a spectrum set by
// hand: an n-point transform whose bins 0..n have the levels a test gives.
#include <QLocale>
#include <cmath>
#include <functional>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "instrument/state.h"
#include "support/screen_fixture.h"

class SpectrumTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale::c());
    display::MarkerSize = 100;
  }
  void TearDown() override {
    QLocale::setDefault(savedLocale_);
    ScreenTest::TearDown();
  }

  // Bins 0..n with level(j) and the frequency j x df; the view shows bins 1
  // .. n/2 (up to fs / 2) between top and bottom in dBV, for channel 1 analysed from an
  // n-sample record; the background is laid out for the spectrum view.
  void FillSpectrum(int32_t n, double df, const std::function<double(int)>& level, double top = 0,
                    double bottom = -80) {
    using namespace acquisition;
    SpectrumLevels.assign(static_cast<size_t>(n) + 1, 0.0);
    FreqAxis.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int j = 0; j <= n; ++j) {
      SpectrumLevels[j] = level(j);
      FreqAxis[j] = j * df;
    }
    SpectrumTop = top;
    SpectrumBottom = bottom;
    FftScale = 0;
    ZoomStart = 1;
    ZoomEnd = n / 2;
    FreqStart = ZoomStart * df;
    FreqStop = ZoomEnd * df;
    ResizeSampleStore(n - 1);
    NumPoints[1] = n;
    instrument::Channels[1].DataValid = true;
    instrument::Channels[1].Displayed = true;
    instrument::Channels[1].Scale = 0.5;
    instrument::FftChannel = 1;
    instrument::ScopeView = false;
    display::DrawScreen(true, false);
  }

  // The view's mappings, written out.
  static double YOf(double level) {
    using namespace acquisition;
    return display::GridTop +
           (SpectrumTop - level) / (SpectrumTop - SpectrumBottom) * (display::GridBottom - display::GridTop);
  }
  static double XOfBin(int64_t i) {
    using acquisition::ZoomEnd;
    using acquisition::ZoomStart;
    return display::GridLeft + (display::GridRight - display::GridLeft) * static_cast<double>(i - ZoomStart) /
                                   static_cast<double>(ZoomEnd - ZoomStart);
  }
  static double XOfFrequency(double f) {
    using namespace acquisition;
    return display::GridLeft + (f - FreqStart) / (FreqStop - FreqStart) * (display::GridRight - display::GridLeft);
  }

 private:
  QLocale savedLocale_;
};
