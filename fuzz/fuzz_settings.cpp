// The settings file at start-up: whatever the file holds, every setting the
// program takes from it is within its meaning, and one later write leaves
// every other key as it was.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acquisition/spectrum_settings.h"
#include "dialogs/command_panel.h"
#include "fuzz_support.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/settings_keys.h"
#include "main_window/startup.h"
#include "platform/settings_store.h"

namespace {

using mainwin::SettingKey;

// One stored setting: n is 0 for a key that stands alone and 1 to kMacroCount for a key kept once
// per macro.
struct Slot {
  SettingKey key;
  int n;
};

std::vector<Slot> AllSlots() {
  std::vector<Slot> out;
  // Walks the enum by value, so MacroSweep has to stay the last key and the per-macro keys have to
  // stay together from MacroCaption on; a key added after MacroSweep would go unchecked.
  for (int k = 0; k <= static_cast<int>(SettingKey::MacroSweep); ++k) {
    const auto key = static_cast<SettingKey>(k);
    const bool macro = key >= SettingKey::MacroCaption;
    for (int n = macro ? 1 : 0; n <= (macro ? mainwin::kMacroCount : 0); ++n) out.push_back({key, n});
  }
  return out;
}

// Reads the raw text from the installed backend, without going through ReadNumber, so a key with
// no entry compares as no value.
std::optional<std::string> Stored(const Slot& s) {
  return platform::CurrentSettingsBackend()->Read("Veltrane", mainwin::InfoOf(s.key).section,
                                                  mainwin::KeyName(s.key, s.n));
}

void CheckMeaning() {
  using namespace acquisition;
  fuzz::Check(FftWindow >= 0 && FftWindow <= 6, "FFT window out of range");
  fuzz::Check(AverageCount == 1 || AverageCount == 2 || AverageCount == 4 || AverageCount == 8 || AverageCount == 16,
              "averaging count out of range");
  fuzz::Check(FftScale >= 0 && FftScale <= 2, "FFT scale out of range");
  fuzz::Check(FourierAuto == 0 || FourierAuto == 1, "engine choice flag out of range");
  fuzz::Check(FourierAlgo >= 0 && FourierAlgo <= 3, "engine out of range");
  // The lower bound alone would let infinity through.
  fuzz::Check(std::isfinite(BwLimitMHz) && BwLimitMHz >= 20, "bandwidth limit out of range");
  for (const Slot& s : AllSlots()) {
    const auto& info = mainwin::InfoOf(s.key);
    if (info.kind == mainwin::SettingKind::Text) continue;
    const double v = mainwin::ReadNumber(s.key, s.n);
    // An entry without an accept function is held to its bounds only.
    fuzz::Check(std::isfinite(v) && v >= info.min && v <= info.max && (!info.accept || info.accept(v)),
                std::string("setting ") + info.key + " read outside its range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::Fresh f;
  // Byte 0 picks the key written later; the rest is the file.
  const std::string path =
      fuzz::WriteFile("settings.ini", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  // Has to come before Form_Load, which would otherwise start from the memory settings that Fresh
  // put in.
  mainwin::InstallSettingsStore(path);
  {
    frmKeysight::Window window;
    mainwin::Form_Initialize();
    fuzz::Check(mainwin::Form_Load(window), "start-up refused to load");
    CheckMeaning();
    mainwin::ReleaseInstanceLock();
  }

  const std::vector<Slot> keys = AllSlots();
  std::vector<std::optional<std::string>> before;
  // Taken after start-up and just before the write, so anything start-up itself stored is not
  // blamed on the write.
  for (const Slot& s : keys) before.push_back(Stored(s));
  // With 40 slots, for example, byte 0 = 93 picks slot 13.
  const size_t written = data[0] % keys.size();
  const Slot& w = keys[written];
  // Quotes, semicolon, equals sign, brackets, backslash and tab can all carry meaning in a
  // settings file, so they must survive writing and reading back. The size at the end keeps the
  // tab from being trailing white space.
  const std::string value = "fuzz \"value\";=[x]\\ \t" + std::to_string(size);
  platform::SaveSetting("Veltrane", mainwin::InfoOf(w.key).section, mainwin::KeyName(w.key, w.n), value);

  // A fresh store on the same file, as the next start would read it.
  mainwin::InstallSettingsStore(path);
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto now = Stored(keys[i]);
    if (i == written)
      fuzz::Check(now == value, "the written key does not read back: " + now.value_or("<none>"));
    else
      fuzz::Check(now == before[i], std::string("a write changed another key: ") + mainwin::InfoOf(keys[i].key).key);
  }
  platform::SetSettingsBackend(nullptr);
  return 0;
}
