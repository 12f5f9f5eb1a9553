#pragma once
// Small text helpers shared by the settings file, resource strings and tool keys.
#include <string>
#include <string_view>

namespace platform {

// Without leading and trailing blanks and tabs.
std::string Trim(std::string_view s);
// Without leading and trailing spaces only, as the program's boxes and the
// instrument's answers are trimmed (a tab stays).
std::string TrimSpaces(std::string_view s);
// ASCII letters in lower case; other bytes (UTF-8 included) unchanged.
std::string LowerAscii(std::string_view s);

}  // namespace platform
