// stub: built by its own issue; delete when it lands.
#include "main_window/csv_file.h"

namespace mainwin {
std::array<double, 5> FileSampleRateK{};
std::array<double, 5> FileTimebase{};
}  // namespace mainwin
