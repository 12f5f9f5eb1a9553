#include "platform/settings_store.h"

namespace platform {
namespace {
std::shared_ptr<SettingsBackend> g_backend = std::make_shared<MemorySettings>();
}

std::optional<std::string> MemorySettings::Read(const std::string& app, const std::string& section,
                                                const std::string& key) {
  auto it = values.find({app, section, key});
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void MemorySettings::Write(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& value) {
  values[{app, section, key}] = value;
  ++writes;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  if (!g_backend) return defaultValue;
  auto v = g_backend->Read(app, section, key);
  return v ? *v : defaultValue;
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
  if (g_backend) g_backend->Write(app, section, key, value);
}

std::shared_ptr<SettingsBackend> SetSettingsBackend(std::shared_ptr<SettingsBackend> backend) {
  auto old = g_backend;
  g_backend = std::move(backend);
  return old;
}

std::shared_ptr<SettingsBackend> CurrentSettingsBackend() { return g_backend; }

std::shared_ptr<MemorySettings> UseMemorySettings() {
  auto m = std::make_shared<MemorySettings>();
  g_backend = m;
  return m;
}

}  // namespace platform
