#include "main_window/startup.h"

#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/zoom.h"
#include "dialogs/command_panel.h"
#include "dialogs/wgen_form.h"
#include "display/format.h"
#include "display/markers.h"
#include "display/screen.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/settings_keys.h"
#include "main_window/toolbar_setup.h"
#include "main_window/window_helpers.h"
#include "platform/locale_numbers.h"
#include "platform/numbers.h"
#include "platform/settings_store.h"
#include "platform/ui_seams.h"

namespace mainwin {

bool Loading = false;
std::unique_ptr<acquisition::clsFourier> FourierEngine;

namespace {

std::unique_ptr<QLockFile> g_instanceLock;
// While the shut-down writes its settings: the first write that failed, told
// once they are done rather than on the status line of a closing window.
std::string* g_shutdownFailure = nullptr;

class CollectShutdownFailure {
 public:
  explicit CollectShutdownFailure(std::string& failure) { g_shutdownFailure = &failure; }
  ~CollectShutdownFailure() { Done(); }
  void Done() { g_shutdownFailure = nullptr; }
  CollectShutdownFailure(const CollectShutdownFailure&) = delete;
  CollectShutdownFailure& operator=(const CollectShutdownFailure&) = delete;
};

using K = SettingKey;

// Start-up skips a step that fails and goes on with the next one.
void Step(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// True when this copy holds (or now takes) the single-instance lock.
bool TakeInstanceLock() {
  if (g_instanceLock && g_instanceLock->isLocked()) return true;
  const QString path = QString::fromStdString(InstanceLockPath());
  QDir().mkpath(QFileInfo(path).absolutePath());
  auto lock = std::make_unique<QLockFile>(path);
  // The lock is held for the whole run: never treat a live holder as stale
  // because of its age (a dead holder is still detected by its process id).
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    // Without a usable lock location there is no other copy to find.
    if (lock->error() != QLockFile::LockFailedError) return true;
    return false;
  }
  g_instanceLock = std::move(lock);
  return true;
}

int PixelsOf(int32_t twips) {
  return platform::ClampToInt32(static_cast<double>(twips) / kTwipsPerPixel);
}
double TwipsOf(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }

std::string VersionText() {
  return platform::FormatInt(VELTRANE_VERSION_MAJOR) + "." + platform::FormatInt(VELTRANE_VERSION_MINOR) +
         "." + platform::FormatInt(VELTRANE_VERSION_PATCH);
}

}  // namespace

std::string InstanceLockPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return (dir + "/Veltrane.lock").toStdString();
}

void ReleaseInstanceLock() { g_instanceLock.reset(); }

void InstallSettingsStore(const std::string& file) {
  auto store = file.empty() ? std::make_shared<platform::QSettingsBackend>()
                            : std::make_shared<platform::QSettingsBackend>(file);
  store->onError = [](const std::string& text) {
    if (!g_shutdownFailure) return instrument::ShowStatus(text);
    if (g_shutdownFailure->empty()) *g_shutdownFailure = text;
  };
  platform::SetSettingsBackend(store);
}

void Form_Initialize() { FourierEngine = std::make_unique<acquisition::clsFourier>(); }

bool Form_Load(QWidget& form) {
  using namespace frmKeysight;
  Loading = true;
  if (!TakeInstanceLock()) return false;  // the program ends; nothing is read or written

  Step([] {
    instrument::FftChannel = 1;
    instrument::ActiveChannel = 1;
  });
  Step([] {
    GetDataFolder();
    if (!DataFolder.empty()) QDir().mkpath(QString::fromStdString(DataFolder));
  });
  Step([&] { form.setWindowTitle(QString::fromStdString("Veltrane " + VersionText())); });
  Step([&] {
    form.move(PixelsOf(ReadInt(K::Left)), PixelsOf(ReadInt(K::Top)));
    const int32_t h = ReadInt(K::Height);
    if (h != 0) form.resize(form.width(), PixelsOf(h));
    const int32_t w = ReadInt(K::Width);
    if (w != 0) form.resize(PixelsOf(w), form.height());
  });
  Step([] { instrument::VisaAddress = ReadText(K::Visa); });
  Step([] {
    acquisition::FftWindow = static_cast<int16_t>(ReadInt(K::FftWindowKey));
    acquisition::AverageCount = platform::ClampToInt32(std::pow(2.0, ReadInt(K::Avg)));
    acquisition::FftScale = static_cast<int16_t>(ReadInt(K::Scale));
    acquisition::FourierAuto = static_cast<int16_t>(ReadInt(K::Auto));
    acquisition::FourierAlgo = static_cast<int16_t>(ReadInt(K::Algo));
    acquisition::BwLimitMHz = ReadNumber(K::Bwl);
  });
  Step([] {
    if (acquisition::BwLimitMHz < 20) acquisition::BwLimitMHz = 20;
  });
  Step([] { ssrBW.SetValue(ReadBool(K::Bw)); });
  Step([] {
    txtMHz[2].SetEnabled(!ssrBW.Value());
    txtMHz[2].SetText(platform::LocaleNumberText(acquisition::BwLimitMHz));
  });
  Step([] {
    instrument::DvmOption = ReadBool(K::Dvm);
    instrument::WgenOption = ReadBool(K::Wgen);
  });
  Step([] { SSActiveToolBars1.SetListIndex("ID_AVG", ReadInt(K::Avg)); });
  Step([] {
    acquisition::FftExponent = 0;
    instrument::NumChannels = 4;
    acquisition::LastFftSampleRateK = 0;
  });
  Step([] {
    for (int n = 1; n <= kMacroCount; ++n) {
      auto& m = dialogs::MacroButtons[static_cast<size_t>(n)];
      m.Caption = ReadText(K::MacroCaption, n);
      m.Command1 = ReadText(K::MacroCommand1, n);
      m.Command2 = ReadText(K::MacroCommand2, n);
      m.Sweep = ReadBool(K::MacroSweep, n);
      cmdMac[static_cast<size_t>(n - 1)].SetCaption(m.Caption);
    }
  });
  Step([] {
    instrument::MdiSpectrumOn = false;
    acquisition::ZoomMode = 2;
  });
  Step([] { acquisition::ResetDataBuffers(); });
  Step([] {
    display::MarkerSize = 100;
    display::MathColor = 0xFFC0FF;
  });
  // Draws the empty graticule; the screen keeps its hidden copy surface the
  // size of the screen itself on every redraw.
  Step([] { display::DrawScreen(false, true); });
  Step([] { acquisition::TwoPi = 3.14159265358979 * 2; });
  Step([] { SetToolbar(); });
  Loading = false;
  return true;
}

void Form_QueryUnload(int16_t& cancel, int16_t) { cancel = 0; }

void Form_Unload(int16_t& cancel, QWidget& form, bool unattended) {
  cancel = 0;
  std::string failure;
  CollectShutdownFailure collecting(failure);
  WriteNumber(K::FftWindowKey, acquisition::FftWindow);
  // The combo's index, not the count; without the combo, the count's exponent.
  const platform::Tool* avg = frmKeysight::SSActiveToolBars1.Find("ID_AVG");
  const double avgIndex = avg && avg->ListIndex >= 0
                              ? avg->ListIndex
                              : std::round(std::log2(std::max<int32_t>(acquisition::AverageCount, 1)));
  WriteNumber(K::Avg, avgIndex);
  WriteNumber(K::Scale, acquisition::FftScale);
  WriteNumber(K::Bwl, acquisition::BwLimitMHz);
  WriteBool(K::Bw, frmKeysight::ssrBW.Value());
  WriteBool(K::Dvm, instrument::DvmOption);
  WriteBool(K::Wgen, instrument::WgenOption);
  if (!form.isMinimized()) {
    WriteNumber(K::Top, TwipsOf(form.pos().y()));
    WriteNumber(K::Left, TwipsOf(form.pos().x()));
    WriteNumber(K::Height, TwipsOf(form.height()));
    WriteNumber(K::Width, TwipsOf(form.width()));
  }
  collecting.Done();
  instrument::CloseInstrument();
  // After a link-down the link no longer closes the generator panel; close
  // it here so the program does not run on with it after the main window.
  if (instrument::WgenFormOpen) dialogs::UnloadWgenForm();
  // The averaging, the window position and the rest are lost with the
  // window: say so while it is still there, or to whoever started the
  // program when nobody is there to answer.
  if (failure.empty()) return;
  if (unattended) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::fflush(stderr);
  } else {
    platform::MsgBox(failure, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Veltrane");
  }
}

void ResetStartup() {
  Loading = false;
  g_shutdownFailure = nullptr;
  FourierEngine.reset();
  ReleaseInstanceLock();
}

}  // namespace mainwin
