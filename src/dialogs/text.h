#pragma once
// Text helpers of the panels and dialogs.
#include <string>

namespace dialogs {

// A text as the contents of a quoted SCPI string: embedded double quotes
// doubled and control characters dropped, so that whatever is typed stays
// inside the quotes and inside the one command line.
std::string QuotedScpiText(const std::string& s);

}  // namespace dialogs
