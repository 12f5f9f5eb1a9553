/*
 * Walks the bytes once to build the quoted SCPI argument, with the enclosing quotes included.
 */
#include "dialogs/text.h"

namespace dialogs {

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
