#pragma once
// The instrument's screen image. ":DISPlay:DATA? BMP8bit, COLor" (or
// GRAYscale) answers one "#8" definite-length block holding an 8-bit Windows
// bitmap of the display, "BMP" a 24-bit one; ":HARDcopy:INKSaver" ON (the instrument's default)
// gives it a white background, OFF keeps the dark screen colours.
//
// Simulator-only commands, for tests:
//   ":SIMulator:IMAGe <width>,<height>"  size of the next images (800,480;
//                                        0,0 answers an empty block)
//   ":SIMulator:IMAGe:BROKen <0|1>"      1: the bitmap's headers are zeroed,
//                                        so the answer is no readable image
#include <vector>

#include "model.h"

namespace scopesim {

void AddImageCommands(std::vector<Command>& table);

}  // namespace scopesim
