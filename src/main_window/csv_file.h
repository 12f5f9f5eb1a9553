#pragma once
// Saving and opening one channel's samples as a CSV data file.
#include <array>

namespace mainwin {

// Sample capacity last provided for a loaded file (0 after a buffer reset).
extern double BufferPoints;
// Per channel 0..4: the sample rate (kSa/s) and time base (s/div) of the
// channel's opened file, which the offline replay shows.
extern std::array<double, 5> FileSampleRateK;
extern std::array<double, 5> FileTimebase;

void SaveCsv();
void OpenCsv();

}  // namespace mainwin
