#pragma once
// Numbers the user reads and types in the boxes of the window and its panels,
// in the user's locale (commands and settings never use these: see numbers.h).
#include <optional>
#include <string>

namespace platform {

// The user's decimal separator, no grouping ("1000", "2,5" in a comma
// locale); empty for a value that is not finite.
std::string LocaleNumberText(double v);
// The number a box holds, read in the user's locale; surrounding blanks are
// ignored. Nothing when the text is not a finite number.
std::optional<double> LocaleNumber(const std::string& text);

}  // namespace platform
