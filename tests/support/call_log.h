#pragma once
// Calls a test notes down in the order they happen (dialogs shown, handlers
// reached), written "Name(arg,arg)" for comparison with an expected list.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/numbers.h"

namespace calllog {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline void ResetCalls() { Calls().clear(); }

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

template <class... A>
void Record(const char* name, const A&... args) {
  std::string s = std::string(name) + "(";
  bool first = true;
  ((s += (first ? "" : ","), s += Arg(args), first = false), ...);
  Calls().push_back(s + ")");
}

}  // namespace calllog
