#pragma once
// Calls a test notes down in the order they happen (dialogs shown, handlers
// reached), written "Name(arg,arg)" for comparison with an expected list.
#include <string>
#include <vector>

namespace calllog {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline void ResetCalls() { Calls().clear(); }

}  // namespace calllog
