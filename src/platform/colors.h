#pragma once
// Colours are 0x00BBGGRR throughout the program; this is the one place they
// become Qt colours.
#include <QColor>
#include <cstdint>

namespace platform {

// Colours more than one part of the screen and window use.
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kLampGreen = 0x00FF00;
inline constexpr uint32_t kPanelGrey = 0xC0C0C0;   // panel bodies
inline constexpr uint32_t kHeaderGrey = 0x808080;  // panel headers

inline QColor ToQColor(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}
inline uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}
inline uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         (static_cast<uint32_t>(b & 0xFF) << 16);
}

}  // namespace platform
