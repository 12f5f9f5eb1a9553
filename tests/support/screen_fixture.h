#pragma once
// A screen of a given size with up to four channels of scope-like records
// (a sine, a square, a two-tone and a noisy sine) in the sample store.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/colors.h"
#include "platform/picture.h"

#include "acquisition/sample_store.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "support/reset.h"

class ScreenTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    acquisition::ZoomStart = 0;
    acquisition::ZoomEnd = 0;
    acquisition::ZoomMode = 2;
    display::MouseDown = false;
    display::MathColor = 0xFFC0FF;
    instrument::NumChannels = 4;
    frmKeysight::picScreen.Resize(1200, 780);
  }
  void TearDown() override {
    acquisition::ZoomStart = acquisition::ZoomEnd = 0;
    acquisition::ZoomMode = 0;
    StateTest::TearDown();
  }

  static platform::Picture& Screen() { return frmKeysight::picScreen; }
  static void Record() {
    Screen().ClearCalls();
    Screen().SetRecording(true);
  }
  // Recorded calls of one kind, optionally of one colour only.
  static std::vector<platform::PictureCall> CallsOf(platform::PictureCall::Kind kind,
                                                    int64_t colour = -1) {
    std::vector<platform::PictureCall> out;
    for (const auto& c : Screen().Calls())
      if (c.kind == kind && (colour < 0 || c.color == static_cast<uint32_t>(colour))) out.push_back(c);
    return out;
  }
  // The recorded prints of a text (its positions, colours and sizes).
  static std::vector<platform::PictureCall> PrintsOf(const std::string& text) {
    std::vector<platform::PictureCall> out;
    for (const auto& c : CallsOf(platform::PictureCall::Kind::Print))
      if (c.text == text) out.push_back(c);
    return out;
  }
  static uint32_t PixelAt(double xTwips, double yTwips) {
    const QImage& img = Screen().Image();
    return platform::FromQColor(
        QColor(img.pixel(platform::Picture::ToPixel(xTwips), platform::Picture::ToPixel(yTwips))));
  }
  static int CountColour(const QImage& img, uint32_t bgr, QRect area = QRect()) {
    if (area.isNull()) area = img.rect();
    const QRgb want = platform::ToQColor(bgr).rgb();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == want;
    return n;
  }

  // The value of the demo signal of channel ch at time t (s).
  static double Signal(int ch, double t, std::mt19937& rng) {
    constexpr double kTwoPi = 6.283185307179586;
    std::normal_distribution<double> noise(0.0, 0.08);
    switch (ch) {
      case 1: return 1.5 * std::sin(kTwoPi * 5000 * t);
      case 2: return std::fmod(t + 1.0, 0.0005) < 0.00025 ? 1.0 : -1.0;
      case 3: return 0.3 * std::sin(kTwoPi * 3000 * t) + 0.15 * std::sin(kTwoPi * 11000 * t);
      default: return 0.8 * std::sin(kTwoPi * 1000 * t) + noise(rng);
    }
  }

  // Records of n samples covering the ten divisions at 100 us/div, time
  // origin at minus half the record, every channel displayed.
  void FillChannels(int32_t n, int channels = 4) {
    using namespace acquisition;
    ResizeSampleStore(n - 1);
    TimebaseScale = 1e-4;
    SampleRateK = n / (10 * TimebaseScale) / 1000;
    std::mt19937 rng(7);
    const double scales[5] = {0, 0.5, 1, 0.2, 0.5};
    const double offsets[5] = {0, 0, -1, 0, 1};
    for (int ch = 1; ch <= channels; ++ch) {
      NumPoints[ch] = n;
      XIncrement[ch] = 10 * TimebaseScale / n;
      XOrigin[ch] = -5 * TimebaseScale;
      for (int32_t i = 0; i < n; ++i) {
        Times[ch][i] = XOrigin[ch] + i * XIncrement[ch];
        Volts[ch][i] = Signal(ch, Times[ch][i], rng);
      }
      auto& c = instrument::Channels[ch];
      c.Displayed = true;
      c.Scale = scales[ch];
      c.Offset = offsets[ch];
      c.Coupling = ch == 3 ? "AC" : "DC";
      c.BwLimit = ch == 2 ? 1 : 0;
      c.Probe = ch == 4 ? 1 : 10;
      c.FirstIndex = 0;
      c.LastIndex = n - 1;
      c.DataValid = true;
    }
    ZoomStart = 0;
    ZoomEnd = n - 1;
    ZoomMode = 2;
    instrument::ActiveChannel = 1;
    instrument::TriggerChannel = 1;
    instrument::TriggerSource = "CHAN1";
    instrument::TriggerSlope = "POS";
    instrument::TriggerLevel = 0.2;
    instrument::AcquireType = "NORM";
    instrument::ScopeView = true;
  }
};
