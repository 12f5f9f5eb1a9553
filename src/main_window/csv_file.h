#pragma once
// Saving and opening one channel's samples as a CSV data file.

namespace mainwin {

void SaveCsv();
void OpenCsv();

}  // namespace mainwin
