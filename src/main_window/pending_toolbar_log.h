#pragma once
// stub: built by its own issue; delete when it lands.
// Calls made to the stand-ins of operations other issues build, so tests can
// see where the tool bar's dispatcher went. Goes away with the stand-ins.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/numbers.h"

namespace pending {

std::vector<std::string>& Calls();
void ResetCalls();

inline std::string Arg(bool v) { return v ? "True" : "False"; }
inline std::string Arg(const std::string& v) { return "\"" + v + "\""; }
inline std::string Arg(const char* v) { return Arg(std::string(v)); }
template <class T>
std::enable_if_t<std::is_arithmetic_v<T>, std::string> Arg(T v) {
  if constexpr (std::is_integral_v<T>)
    return platform::FormatInt(static_cast<int64_t>(v));
  else
    return platform::FormatNumber(static_cast<double>(v));
}

// Records "Name(arg,arg)".
template <class... A>
void Record(const char* name, const A&... args) {
  std::string s = std::string(name) + "(";
  bool first = true;
  ((s += (first ? "" : ","), s += Arg(args), first = false), ...);
  Calls().push_back(s + ")");
}

}  // namespace pending
