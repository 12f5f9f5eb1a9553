/*
 * Prepares a main window whose settings, runtime folder and data folder belong to one test.
 * SetUp() redirects the environment and installs the recording settings before it creates the
 * window, and TearDown() undoes this in reverse. Store() and Stored() work on the settings map
 * directly, so they leave the read count and write order untouched.
 */
#include "support/startup_fixture.h"

#include <QDir>

#include "main_window/startup.h"

std::optional<std::string> RecordingSettings::Read(const std::string& app, const std::string& section,
                                                   const std::string& key) {
  ++reads;
  return MemorySettings::Read(app, section, key);
}

void RecordingSettings::Write(const std::string& app, const std::string& section, const std::string& key,
                              const std::string& value) {
  order.push_back(section + "/" + key);
  MemorySettings::Write(app, section, key, value);
}

// The old value is captured before the body overwrites it; had_ is needed because qgetenv returns
// an empty array for an unset variable as well as an empty one.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
  qputenv(name, value);
}
ScopedEnv::~ScopedEnv() {
  if (had_)
    qputenv(name_, old_);
  else
    qunsetenv(name_);
}

void StartupTest::SetUp() {
  StateTest::SetUp();
  QDir(home.path()).mkpath("runtime");
  QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
  runtimeEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", home.filePath("runtime").toUtf8());
  dataEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home.filePath("data").toUtf8());
  store = std::make_shared<RecordingSettings>();
  platform::SetSettingsBackend(store);
  // Points the base fixture's member at the same object, replacing the store that
  // StateTest::SetUp() made.
  settings = store;
  window = std::make_unique<frmKeysight::Window>();
  if (!frmKeysight::SSActiveToolBars1.Find("ID_AVG")) {
    platform::Tool avg;
    avg.ID = "ID_AVG";
    avg.Kind = platform::ToolKind::Combo;
    avg.ComboItems = {"1", "2", "4", "8", "16"};
    frmKeysight::SSActiveToolBars1.Add(avg);
  }
}

void StartupTest::TearDown() {
  window.reset();
  // Released while XDG_RUNTIME_DIR still names the temporary folder.
  mainwin::ReleaseInstanceLock();
  dataEnv.reset();
  runtimeEnv.reset();
  StateTest::TearDown();
}

void StartupTest::Store(const char* section, const std::string& key, const std::string& text) {
  store->values[{"Veltrane", section, key}] = text;
}

std::string StartupTest::Stored(const char* section, const std::string& key) const {
  auto it = store->values.find({"Veltrane", section, key});
  // "<absent>" tells a missing key from one stored as empty text.
  return it == store->values.end() ? "<absent>" : it->second;
}
