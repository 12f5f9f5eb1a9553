#pragma once
// Saving and opening one channel's samples as a CSV data file.
#include <array>

namespace mainwin {

void SaveCsv();
void OpenCsv();

// Sample rate (kSa/s) and time base (s/div) read from each channel's file,
// indexed by channel 0..4; the offline replay and the offline spectrum use them.
extern std::array<double, 5> FileSampleRateK;
extern std::array<double, 5> FileTimebase;

}  // namespace mainwin
