#pragma once
// What every fuzz target shares: an offscreen Qt application for the process,
// program-start state before each input, and a folder for the files a run
// writes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settings_store.h"
#include "platform/ui_seams.h"

namespace fuzz {

// Once per process (LLVMFuzzerInitialize, defined with it, calls it).
void Init(int* argc, char*** argv);

// For one input: every piece of shared state as at program start, settings
// in memory, and the UI seams answered without blocking. Undone on exit.
class Fresh {
 public:
  Fresh();
  ~Fresh();
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;
  std::shared_ptr<platform::MemorySettings> settings;
  platform::FakeUi ui;
};

// The process's own temporary folder (removed at exit).
const std::string& TempDir();
// Writes bytes to a file in it and returns the path.
std::string WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& path);

// Stops the run with a message when a property does not hold.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

}  // namespace fuzz
