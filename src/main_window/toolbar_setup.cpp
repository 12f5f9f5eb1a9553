/*
 * Fits the tool bar to the instrument's family, channel count and options, and fills the time-base
 * and volts/div tables. SetToolbar takes family and channel count from the settings, the rest from
 * the shared instrument and spectrum state, and shows, hides or selects tools to match.
 * SetComboTimeBase searches the labels SetToolbar has filled, so SetToolbar has to run first, and
 * again after a reset.
 */
#include "main_window/toolbar_setup.h"

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/settings_keys.h"
#include "main_window/toolbar_layout.h"
#include "platform/numbers.h"

namespace mainwin {

std::array<std::string, 36> TimeBaseLabel;
std::array<double, 12> VScaleTable{};

namespace {

constexpr const char* kTimeBaseLabels[35] = {
    "200.0pS/", "500.0pS/", "1.00nS/",  "2.00nS/",  "5.00nS/",  "10.00nS/", "20.0nS/",
    "50.0nS/",  "100.0nS/", "200.0nS/", "500.0nS/", "1.00µS/",  "2.00µS/",  "5.00µS/",
    "10.0µS/",  "20.0µS/",  "50.0µS/",  "100.0µS/", "200.0µS/", "500.0µS/", "1.00mS/",
    "2.00mS/",  "5.00mS/",  "10.0mS/",  "20.0mS/",  "50.0mS/",  "100.0mS/", "200.0mS/",
    "500.0mS/", "1.00S/",   "2.00S/",   "5.00S/",   "10.0S/",   "20.0S/",   "50.0S/"};

constexpr double kVScaleSteps[12] = {5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};

}  // namespace

double TimeBaseSeconds(std::string_view label) {
  struct Unit {
    std::string_view suffix;
    double divisor;
  };
  // Seconds have no entry: "1.00S/" matches none of these and falls through to the plain number.
  // Dividing by an exact power of ten gives the nearest double, so "500.0pS/" equals 5e-10 and the
  // equality test in SetComboTimeBase holds.
  static const Unit units[] = {{"pS/", 1e12}, {"nS/", 1e9}, {"µS/", 1e6}, {"mS/", 1e3}};
  for (const auto& u : units)
    if (label.size() >= u.suffix.size() && label.substr(label.size() - u.suffix.size()) == u.suffix)
      return platform::LeadingNumber(label.substr(0, label.size() - u.suffix.size())) / u.divisor;
  return platform::LeadingNumber(label);
}

void SetToolbar() {
  auto& bar = frmKeysight::SSActiveToolBars1;
  using instrument::NumChannels;
  // Through the key table: a stored value outside its range reads as the
  // key's default, so a damaged store never gives 3 or 9 channels.
  instrument::ScopeModel = static_cast<int16_t>(ReadInt(SettingKey::Dso));
  // With no link all four channels are shown, whatever count is stored.
  NumChannels = instrument::Connected ? static_cast<int16_t>(ReadInt(SettingKey::Channels)) : 4;

  static const char* const familyTools[] = {"mnu_MATHFUNC", "mnu_WGENN",    "ID_WGEN1",
                                            "ID_WGEN2",     "ID_MATHFUNC1", "ID_MATHFUNC2"};
  // A family of -1 leaves the prefixes and these tools as they were.
  if (instrument::ScopeModel == 1 || instrument::ScopeModel == 0) {
    bool x3000 = instrument::ScopeModel == 1;
    instrument::MathPrefix = x3000 ? ":FUNC1" : ":FUNC";
    instrument::Wgen.Prefix = x3000 ? ":WGEN1" : ":WGEN";
    for (const char* k : familyTools) bar.SetVisible(k, x3000);
  }

  bar.SetVisible("mnu_Channel", false);  // only ever the channel pop-up

  bool four = NumChannels != 2;
  for (const char* k : {"ID_CH3", "ID_CH4", "ID_CSR3", "ID_CSR4", "ID_FFT3", "ID_FFT4", "ID_TG3", "ID_TG4",
                        "ID_MEASCHAN3", "ID_MEASCHAN4"})
    bar.SetVisible(k, four);

  // No bracket: the combo handler only stores the same values again.
  bar.SetListIndex("ID_Bins", acquisition::FftExponent);
  bar.SetListIndex("ID_Scale", acquisition::FftScale);
  bar.SetListIndex("ID_Window", acquisition::FftWindow);

  bool dvm = instrument::DvmOption;
  bar.SetVisible("ID_WG", instrument::WgenOption);
  for (const char* k : {"ID_DVM", "ID_DVMCH1", "ID_DVMCH2", "mnu_DVM", "ID_ADVM", "mnu_DVMM", "ID_DVMM1",
                        "ID_DVMM2", "ID_DVMM3", "ID_DVMM4"})
    bar.SetVisible(k, dvm);
  bar.SetVisible("ID_DVMCH3", dvm && four);
  bar.SetVisible("ID_DVMCH4", dvm && four);

  for (const auto& row : ToolbarLayout()) bar.SetToolTip(row.key, row.tip);

  // Clearing first keeps a repeated call from doubling the list, and keeps each combo index equal
  // to its label's index, which SetComboTimeBase relies on.
  bar.ClearList("ID_TB");
  for (size_t i = 0; i < 35; ++i) {
    TimeBaseLabel[i] = kTimeBaseLabels[i];
    bar.AddItem("ID_TB", TimeBaseLabel[i]);
  }
  for (size_t i = 0; i < VScaleTable.size(); ++i) VScaleTable[i] = kVScaleSteps[i];
}

void SetComboTimeBase(double secondsPerDiv) {
  if (secondsPerDiv == 0 || !instrument::Connected) return;
  int found = -1;
  // For 0.002 the label "2.00mS/" at index 21 matches; a scale between the steps, such as 0.003,
  // matches none and leaves the selection alone.
  for (int i = 0; i < 35; ++i)
    if (TimeBaseSeconds(TimeBaseLabel[static_cast<size_t>(i)]) == secondsPerDiv) found = i;
  // ToolbarBusy is not set here; a caller that wants the handlers to ignore the change holds it.
  if (found != -1) frmKeysight::SSActiveToolBars1.SetListIndex("ID_TB", found);
}

void ResetToolbarSetup() {
  TimeBaseLabel.fill(std::string());
  VScaleTable.fill(0);
}

}  // namespace mainwin
