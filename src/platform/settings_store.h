#pragma once
// Per-user settings store: string values under an application name, a
// section and a key, with a default on read. The program uses a file-backed
// store; tests switch to an in-memory one.
#include <functional>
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

// The program's store: one INI file per application under the per-user
// configuration folder (organisation "Veltrane"), written through QSettings
// so every write is synced atomically. Values are plain text; the file
// encoding (which values need quotes, which escapes exist) lives in the .cpp
// and reads text written by other tools back unchanged, commas included.
class QSettingsBackend : public SettingsBackend {
 public:
  QSettingsBackend();                                 // per-user location
  explicit QSettingsBackend(const std::string& file);  // one given file for every application
  ~QSettingsBackend() override;
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  void Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
  // Where the settings of an application are kept.
  std::string FileName(const std::string& app);
  // Told when a write could not be made lasting (the text says where).
  std::function<void(const std::string&)> onError;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The file encoding of one value and its reading back, exposed for tests.
std::string EncodeIniValue(const std::string& value);
std::string DecodeIniValue(const std::string& raw);

// Replaces the backend in force; returns the previous one.
std::shared_ptr<SettingsBackend> SetSettingsBackend(std::shared_ptr<SettingsBackend> backend);
std::shared_ptr<SettingsBackend> CurrentSettingsBackend();
// Installs a fresh MemorySettings and returns it.
std::shared_ptr<MemorySettings> UseMemorySettings();

}  // namespace platform
