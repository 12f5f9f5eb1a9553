#pragma once
// A main window on its own per-user folders (lock, data), with settings that
// record the order of writes and count reads.
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "main_window/frmKeysight.h"
#include "support/reset.h"

class RecordingSettings : public platform::MemorySettings {
 public:
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  void Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
  int reads = 0;
  std::vector<std::string> order;  // "Section/Key" of every write
};

// Sets an environment variable for a scope and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);
  ~ScopedEnv();

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

class StartupTest : public StateTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Store(const char* section, const std::string& key, const std::string& text);
  std::string Stored(const char* section, const std::string& key) const;

  QTemporaryDir home;
  std::unique_ptr<ScopedEnv> runtimeEnv, dataEnv;
  std::shared_ptr<RecordingSettings> store;
  std::unique_ptr<frmKeysight::Window> window;
};
