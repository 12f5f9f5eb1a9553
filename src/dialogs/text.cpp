#include "dialogs/text.h"

namespace dialogs {

std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string QuotedScpiText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace dialogs
