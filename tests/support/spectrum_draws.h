#pragma once
// What a full spectrum drawing leaves on the recording screen: each one
// prints the level scale's title once ("10dBV/", "5dBm/", "500mV RMS/"), so
// the titles count the spectra drawn since the calls were last cleared.
#include <string>

#include "display/surfaces.h"
#include "platform/picture.h"

inline int SpectrumDraws(const platform::Picture& s = frmKeysight::picScreen) {
  auto endsWith = [](const std::string& t, const std::string& tail) {
    return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
  };
  int n = 0;
  for (const auto& c : s.Calls())
    if (c.kind == platform::PictureCall::Kind::Print &&
        (endsWith(c.text, "dBV/") || endsWith(c.text, "dBm/") || endsWith(c.text, " RMS/")))
      ++n;
  return n;
}

// Starts counting anew on the screen.
inline void RecordScreen() {
  frmKeysight::picScreen.SetRecording(true);
  frmKeysight::picScreen.ClearCalls();
}
