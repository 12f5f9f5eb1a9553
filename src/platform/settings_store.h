#pragma once
// Per-user settings store: string values under an application name, a
// section and a key, with a default on read. The program uses a file-backed
// store; tests switch to an in-memory one.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace platform {

class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;
  virtual std::optional<std::string> Read(const std::string& app, const std::string& section,
                                          const std::string& key) = 0;
  virtual void Write(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

// Keeps everything in memory; what tests use.
class MemorySettings : public SettingsBackend {
 public:
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  void Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
  int writes = 0;
};

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = "");
void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);

// Replaces the backend in force; returns the previous one.
std::shared_ptr<SettingsBackend> SetSettingsBackend(std::shared_ptr<SettingsBackend> backend);
std::shared_ptr<SettingsBackend> CurrentSettingsBackend();
// Installs a fresh MemorySettings and returns it.
std::shared_ptr<MemorySettings> UseMemorySettings();

}  // namespace platform
