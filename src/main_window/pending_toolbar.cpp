// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "main_window/csv_file.h"
#include "main_window/pending_toolbar_log.h"

namespace mainwin {
double BufferPoints = 0;
std::array<double, 5> FileSampleRateK{};
std::array<double, 5> FileTimebase{};
void SaveCsv() { pending::Record("SaveCsv"); }
void OpenCsv() { pending::Record("OpenCsv"); }
}  // namespace mainwin
