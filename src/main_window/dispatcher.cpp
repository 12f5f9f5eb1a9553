/*
 * Turns tool-bar events into calls on the instrument, acquisition, display and window modules. A
 * click passes a busy test and an acquisition guard, then its key is looked up in a table of local
 * actions that need no link. A miss goes on to a link test, a second table and last a match on the
 * key's family word. Combo choices and channel drop-downs have handlers of their own. The
 * drop-down leaves its channel in MenuChannel, which the pop-up's tools read later, and
 * ToolbarBusy mutes the click and combo handlers while code sets tool states.
 */
#include "main_window/dispatcher.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

#include "acquisition/sample_store.h"
#include "acquisition/screen_image.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/screen_shoot.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace frmKeysight {

using instrument::Connected;
using mainwin::MenuChannel;
using platform::Tool;

// Position counts from 1, so "ID_CH3" with position 6 reads index 5 and gives 3. Position 0 is
// rejected first because position - 1 would wrap round in the unsigned type. A result of 0 can
// also mean a real '0', so callers use it on keys whose digit starts at 1.
int16_t ToolKeyDigit(std::string_view key, size_t position) {
  if (position == 0 || position > key.size()) return 0;
  char c = key[position - 1];
  return (c >= '0' && c <= '9') ? static_cast<int16_t>(c - '0') : 0;
}

namespace {

using Action = std::function<void(const std::string& key, bool pressed)>;
using Table = std::unordered_map<std::string, Action>;

bool NotStopped() { return !instrument::ScopeStopped; }
// The letter that tells a family's members apart: "ID_TSP" gives "P", "ID_TCA" gives "A". The
// length test comes first because substr throws when its start lies past the end; a shorter key
// gives an empty text.
std::string Letter6(const std::string& key) { return key.size() >= 6 ? key.substr(5, 1) : std::string(); }
// Returns a reference, so both texts are static and outlive the call.
const std::string& OnOff(bool on) {
  static const std::string one = "1", zero = "0";
  return on ? one : zero;
}

// Stage 1: local actions, in any link state. The key goes no further.
const Table& LocalActions() {
  // Built once, on the first call, and constant from then on. A key placed here never reaches the
  // link test or the second table, so its action must cope with a closed link itself.
  static const Table t = [] {
    Table m;
    for (const char* k : {"ID_CH1", "ID_CH2", "ID_CH3", "ID_CH4"})
      m[k] = [](const std::string& key, bool on) { instrument::SetChannelDisplay(ToolKeyDigit(key, 6), on, true); };
    // The argument is worked out at the click, not when the table is built: it is true unless the
    // scope is stopped at that moment.
    m["ID_DIG"] = [](const std::string&, bool) { acquisition::ID_Sweep(NotStopped()); };
    m["ID_Exit"] = [](const std::string&, bool) {
      instrument::CloseInstrument();
      // Instance() is null when no window exists, as in tests; the link is closed all the same.
      if (Window* w = Instance()) w->close();
    };
    m["ID_SAVIMG"] = [](const std::string&, bool) { mainwin::SaveImage(); };
    m["ID_MDI"] = [](const std::string&, bool on) {
      // Set before the sweep, so that the sweep already runs under the new setting.
      instrument::MdiSpectrumOn = on;
      acquisition::ID_Sweep(NotStopped());
    };
    for (const char* k : {"ID_TG1", "ID_TG2", "ID_TG3", "ID_TG4"})
      m[k] = [](const std::string& key, bool) { instrument::SetTriggerSource(ToolKeyDigit(key, 6), true); };
    m["ID_HLP"] = [](const std::string&, bool) { mainwin::ShowHelpFile(); };
    for (const char* k : {"ID_CSR1", "ID_CSR2", "ID_CSR3", "ID_CSR4"})
      m[k] = [](const std::string& key, bool) { display::SetCursorSource(key); };
    return m;
  }();
  return t;
}

// Keys whose stage-2 action runs in any link state.
bool AnyLinkState(const std::string& key) {
  // Membership alone counts: the stored true is not read.
  static const std::unordered_map<std::string, bool> keys = [] {
    std::unordered_map<std::string, bool> m;
    for (const char* k : {"ID_Remote", "ID_TOP", "ID_Settings", "ID_About", "ID_FFT1", "ID_FFT2", "ID_FFT3",
                          "ID_FFT4", "ID_ZoomP", "ID_ZoomM", "ID_ZoomZ", "ID_Cursor1", "ID_Cursor2",
                          "ID_Cursor3", "ID_Cursor4", "ID_AutoPeak", "ID_ClearPeaks"})
      m[k] = true;
    return m;
  }();
  return keys.count(key) != 0;
}

// Held samples and the spectrum's ready flag are dropped on both paths, before the link changes,
// so data from the previous session is not taken for new.
void Remote(bool on) {
  acquisition::ResetDataBuffers();
  acquisition::SpectrumReady = false;
  if (on) {
    // Lives to the end of this branch and so spans the opening, the read-back and the first sweep.
    platform::BusyPointer busy(platform::Pointer::Hourglass);
    instrument::OpenInstrument();
    // Runs after the attempt to open whether or not it succeeded, so the tool bar is set up from
    // the resulting link state.
    mainwin::SetToolbar();
    // OpenInstrument reports through this flag; after a failed attempt there is nothing to read or
    // sweep.
    if (Connected) {
      instrument::ReadScopeState();
      acquisition::ID_Sweep(true);
    }
  } else {
    instrument::CloseInstrument();
    mainwin::SetToolbar();
    display::DrawScreen(false, instrument::ScopeView);
  }
}

// Holdoff is the X distance from cursor 1 to cursor 2: X values of 2 and 5 give 3. Outside the
// scope view nothing happens and no message appears; in it, a missing cursor is reported on the
// status line.
void HoldoffFromCursors() {
  if (!instrument::ScopeView) return;
  const auto& l = display::Cursors[1];
  const auto& r = display::Cursors[2];
  if (l.Active && r.Active)
    instrument::SetTriggerHoldoff(r.XValue - l.XValue);
  else
    instrument::ShowStatus("HoldOff error: Cursors not set");
}

// Stage 2: the main table.
const Table& MainActions() {
  static const Table t = [] {
    Table m;
    // Stores a copy of one action under several keys. Such a shared action receives the clicked
    // key and takes its digit or letter from it, so the position it reads must suit every key in
    // its list.
    auto add = [&m](std::initializer_list<const char*> keys, Action a) {
      for (const char* k : keys) m[k] = a;
    };
    // Link, files and window.
    add({"ID_Remote"}, [](const std::string&, bool on) { Remote(on); });
    add({"ID_Settings"}, [](const std::string&, bool) {
      // The link goes down before the dialog opens, and nothing here opens it again. The tool bar
      // is set up afterwards to match the closed link and any changed settings.
      instrument::CloseInstrument();
      mainwin::ShowDialog(mainwin::Form::frmSettings);
      mainwin::SetToolbar();
    });
    add({"ID_About"}, [](const std::string&, bool) { mainwin::ShowDialog(mainwin::Form::frmAbout); });
    add({"ID_TOP"}, [](const std::string&, bool on) { mainwin::SetFormOnTop(Instance(), on); });
    add({"ID_Save"}, [](const std::string&, bool) { mainwin::SaveCsv(); });
    add({"ID_Open"}, [](const std::string&, bool) { mainwin::OpenCsv(); });
    add({"ID_ScreenShoot"}, [](const std::string&, bool) { acquisition::ImportScreenImage(); });
    add({"ID_PRTSCR"}, [](const std::string&, bool) { display::CopyScreenToScreenShoot(); });
    // Acquisition and instrument.
    add({"ID_Run"}, [](const std::string&, bool on) {
      // Starting is followed by a sweep, stopping is not: what was last drawn stays as it is.
      if (on) {
        instrument::RunScope();
        acquisition::ID_Sweep(true);
      } else {
        instrument::StopScope();
      }
    });
    add({"ID_Single"}, [](const std::string&, bool on) {
      if (on)
        instrument::RunSingle();
      else
        acquisition::ID_Sweep(false);
    });
    add({"ID_Refresh"}, [](const std::string&, bool on) {
      // Switching on reads the scope's state first and sets the flag afterwards; switching off
      // only clears the flag, which is why that direction is let through during an acquisition.
      if (on) instrument::ReadScopeState();
      instrument::AutoRefresh = on;
    });
    add({"ID_Default"}, [](const std::string&, bool) { instrument::ApplyDefaultSetup(); });
    add({"ID_AutoScale"}, [](const std::string&, bool) { instrument::RunAutoscale(); });
    add({"mnu_Oscilloscope"}, [](const std::string&, bool) {
      instrument::ReadDvmState();
      instrument::ReadWgenState(false);
    });
    add({"mnu_Math"}, [](const std::string&, bool) { instrument::ReadMathState(false); });
    add({"mnu_WGEN"}, [](const std::string&, bool) { instrument::ReadWgenState(false); });
    // Channels: the pop-up's tools act on MenuChannel.
    add({"ID_AC"}, [](const std::string&, bool) { instrument::SetChannelCoupling(MenuChannel, false); });
    add({"ID_DC"}, [](const std::string&, bool) { instrument::SetChannelCoupling(MenuChannel, true); });
    add({"ID_BW"}, [](const std::string&, bool on) { instrument::SetChannelBwLimit(MenuChannel, on ? 1 : 0); });
    add({"ID_CHANINV"}, [](const std::string&, bool on) {
      // Channel 2 switched on sends ":CHANnel2:INV 1". The command goes out directly, so the sweep
      // after it is what brings the inverted trace to the screen.
      instrument::SendCommand(":CHANnel" + platform::FormatInt(MenuChannel) + ":INV " + OnOff(on));
      acquisition::ID_Sweep(true);
    });
    add({"ID_CHANLBL"}, [](const std::string&, bool) { mainwin::ShowDialog(mainwin::Form::frmChannelLabel); });
    add({"ID_OFS"}, [](const std::string&, bool) {
      // The level of cursor 1, in divisions, becomes the offset; ID_OFZ below is the way back to
      // 0.
      instrument::SetChannelOffset(MenuChannel, display::Cursors[1].YDivisions);
    });
    add({"ID_OFZ"}, [](const std::string&, bool) { instrument::SetChannelOffset(MenuChannel, 0); });
    add({"ID_PR01"}, [](const std::string&, bool) { instrument::SetChannelProbe(MenuChannel, 1.0); });
    // The number in the key is millivolts per division, as the drop-down handler builds the same
    // keys from a channel's scale. The whole key is handed on rather than a parsed number.
    add({"ID_5000", "ID_2000", "ID_1000", "ID_500", "ID_200", "ID_100", "ID_50", "ID_20", "ID_10", "ID_5", "ID_2",
         "ID_1"},
        [](const std::string& key, bool) { instrument::SetChannelScale(MenuChannel, key); });
    add({"ID_VUP"}, [](const std::string&, bool) { StepVScale(+1); });
    add({"ID_VDN"}, [](const std::string&, bool) { StepVScale(-1); });
    // Trigger.
    add({"ID_TGDIG"}, [](const std::string&, bool) { instrument::SetTriggerSource(5, true); });
    add({"ID_TGEXT"}, [](const std::string&, bool) { instrument::SetTriggerSource(6, true); });
    add({"ID_TGLINE"}, [](const std::string&, bool) { instrument::SetTriggerSource(7, true); });
    add({"ID_TGWAV"}, [](const std::string&, bool) { instrument::SetTriggerSource(8, true); });
    // The sixth character selects the variant here and in the two families below: "ID_TSN" passes
    // "N", "ID_TJH" passes "H". A new key must keep its letter in that place.
    add({"ID_TSP", "ID_TSN", "ID_TSE", "ID_TSA"},
        [](const std::string& key, bool) { instrument::SetTriggerSlope(Letter6(key)); });
    add({"ID_TCA", "ID_TCD", "ID_TCL"},
        [](const std::string& key, bool) { instrument::SetTriggerCoupling(Letter6(key)); });
    add({"ID_TJO", "ID_TJL", "ID_TJH"},
        [](const std::string& key, bool) { instrument::SetTriggerReject(Letter6(key)); });
    add({"ID_TGSA"}, [](const std::string&, bool) { instrument::SetTriggerSweep(1); });
    add({"ID_TGSN"}, [](const std::string&, bool) { instrument::SetTriggerSweep(0); });
    add({"ID_TGNR"}, [](const std::string&, bool on) { instrument::SetTriggerNoiseReject(on); });
    add({"ID_TGL"}, [](const std::string&, bool) { instrument::SetTriggerLevel(display::Cursors[1].YDivisions); });
    add({"ID_TGZ"}, [](const std::string&, bool) {
      instrument::SendCommand(":TRIGger:LEVel:ASETup");
      acquisition::ID_Sweep(true);
    });
    add({"ID_TGF"}, [](const std::string&, bool) {
      // The forced trigger is sent before the sweep, so the sweep can pick up what it captured.
      instrument::SendCommand(":TRIGger:FORCe");
      acquisition::ID_Sweep(true);
    });
    add({"ID_TGHOZ"}, [](const std::string&, bool) { instrument::SetTriggerHoldoff(0); });
    add({"ID_TGHOL"}, [](const std::string&, bool) { HoldoffFromCursors(); });
    // Horizontal.
    add({"ID_TBUP"}, [](const std::string&, bool) { StepTimeBase(+1); });
    add({"ID_TBDN"}, [](const std::string&, bool) { StepTimeBase(-1); });
    add({"ID_TMM", "ID_TMW", "ID_TMX", "ID_TMR"},
        [](const std::string& key, bool) { instrument::SetTimebaseMode(key); });
    add({"ID_TRL", "ID_TRC", "ID_TRR"}, [](const std::string& key, bool) { instrument::SetTimebaseReference(key); });
    // Display.
    add({"ID_DISPLBL"}, [](const std::string&, bool on) {
      instrument::SendCommand(":DISPlay:LABel " + OnOff(on));
      acquisition::ID_Sweep(NotStopped());
    });
    add({"ID_DISPCLR"}, [](const std::string&, bool) { instrument::SendCommand(":DISPlay:CLEar"); });
    add({"ID_DISPANN"}, [](const std::string&, bool) { mainwin::ShowDialog(mainwin::Form::frmAnnotation); });
    // Voltmeter and generator.
    add({"ID_DVM"}, [](const std::string&, bool on) { instrument::SetDvmEnable(on ? 1 : 0, true); });
    // The digit's position depends on the length of the family's name: ninth in "ID_DVMCH2",
    // eighth in "ID_DVMM2" below. A wrong position would not fail but quietly give 0.
    add({"ID_DVMCH1", "ID_DVMCH2", "ID_DVMCH3", "ID_DVMCH4"},
        [](const std::string& key, bool) { instrument::SetDvmSource(ToolKeyDigit(key, 9)); });
    add({"ID_DVMM1", "ID_DVMM2", "ID_DVMM3", "ID_DVMM4"},
        [](const std::string& key, bool) { instrument::SetDvmMode(ToolKeyDigit(key, 8)); });
    add({"ID_ADVM"}, [](const std::string&, bool on) { instrument::SetDvmAutoRange(on ? 1 : 0); });
    add({"ID_WG"}, [](const std::string&, bool on) { instrument::SetWgenOutput(on, true); });
    // Spectrum and markers.
    add({"ID_FFT1", "ID_FFT2", "ID_FFT3", "ID_FFT4"},
        [](const std::string& key, bool) { acquisition::AcquireSpectrum(ToolKeyDigit(key, 7)); });
    add({"ID_AutoFFT"}, [](const std::string&, bool) { instrument::StartScopeFft(); });
    add({"ID_ZoomP"}, [](const std::string&, bool) { acquisition::Zoom(0); });
    add({"ID_ZoomM"}, [](const std::string&, bool) { acquisition::Zoom(1); });
    add({"ID_ZoomZ"}, [](const std::string&, bool) { acquisition::Zoom(2); });
    // Markers are counted from 0 and keys from 1: "ID_Cursor3" reads 3 at position 10 and places
    // marker 2.
    add({"ID_Cursor1", "ID_Cursor2", "ID_Cursor3", "ID_Cursor4"}, [](const std::string& key, bool) {
      display::PlaceMarker(static_cast<int16_t>(ToolKeyDigit(key, 10) - 1));
    });
    add({"ID_AutoPeak"}, [](const std::string&, bool) { display::AutoPeak(); });
    add({"ID_ClearPeaks"}, [](const std::string&, bool) { display::ClearPeaks(); });
    return m;
  }();
  return t;
}

// The family words of the feature keys, tested one after another.
void PrefixStage(const std::string& key, bool on) {
  std::string_view k(key);
  // Besides skipping the menu keys, this guarantees at least three characters, without which the
  // substr calls starting at 3 would throw.
  if (k.substr(0, 3) != "ID_") return;
  // At most one of these tests can match. "MS" needs two letters, the others four, and "MEAS" does
  // not begin with "MS".
  if (k.substr(3, 2) == "MS") instrument::SendMeasureCommand(key);
  std::string_view word = k.substr(3, 4);
  if (word == "MEAS") instrument::SetMeasureSource(key);
  if (word == "MATH") instrument::SetMathFromTool(key, on);
  if (word == "WGEN") instrument::SetWgenFromTool(key, on);
  if (word == "ACQU") instrument::SetAcquireType(key, on);
  if (word == "PERS") instrument::SetPersistence(key, on);
}

// Tools that start no acquisition and do not read the instrument back: the
// window's, saving what is held, the view's (zoom, markers, cursors), the
// menus but for the three that read their feature back as they open, and
// the instrument tools that only send a setting: trigger sweep and noise
// reject, the time-base modes but MAIN, clearing the display, the preset,
// the measurement, acquisition-type and persistence families, the math and
// generator families but for their panels (which read back), and "Auto"
// switched off. They still work while an acquisition lets queued clicks in.
bool WorksDuringAcquisition(const Tool& tool) {
  static const std::unordered_map<std::string, bool> keys = [] {
    std::unordered_map<std::string, bool> m;
    for (const char* k : {"ID_HLP", "ID_About", "ID_TOP", "ID_Exit", "ID_SAVIMG", "ID_Save", "ID_PRTSCR",
                          "ID_ZoomP", "ID_ZoomM", "ID_ZoomZ", "ID_Cursor1", "ID_Cursor2", "ID_Cursor3",
                          "ID_Cursor4", "ID_AutoPeak", "ID_ClearPeaks", "ID_CSR1", "ID_CSR2", "ID_CSR3", "ID_CSR4",
                          "ID_TGSA", "ID_TGSN", "ID_TGNR", "ID_TMW", "ID_TMX", "ID_TMR", "ID_DISPCLR", "ID_Default"})
      m[k] = true;
    return m;
  }();
  const std::string& key = tool.ID;
  if (keys.count(key) != 0) return true;
  // These three read the instrument when opened, so they must be turned away before the general
  // rule for menus below lets them pass.
  if (key == "mnu_Oscilloscope" || key == "mnu_Math" || key == "mnu_WGEN") return false;
  if (key.rfind("mnu_", 0) == 0) return true;
  // State already holds the value after the click: 1 means being switched on, which reads the
  // scope's state.
  if (key == "ID_Refresh") return tool.State != 1;
  std::string_view k(key);
  if (k.substr(0, 5) == "ID_MS") return true;
  const std::string_view family = k.substr(0, std::min<size_t>(k.size(), 7));
  if (family == "ID_ACQU" || family == "ID_PERS") return true;
  // What follows the seven-character family decides: "ID_MATHSET" leaves "SET" and is refused,
  // while any other ending passes.
  if (family == "ID_MATH" || family == "ID_WGEN") return k.substr(family.size()) != "SET";
  return false;
}

// A tool pressed inside a sweep's, a download's or a spectrum pass's yield
// would run a second acquisition in the middle of the first: it is refused
// and the tool bar shows again what it showed before the click.
bool RefusedDuringAcquisition(const Tool& tool) {
  // The order matters: the guard is asked only about tools that may not run now, so a permitted
  // tool never triggers a refusal.
  if (WorksDuringAcquisition(tool) || !acquisition::RefuseDuringAcquisition()) return false;
  SSActiveToolBars1.UndoUserAction();
  return true;
}

}  // namespace

void SSActiveToolBars1_ToolClick(Tool& tool) {
  // Every click of the user's clears the status line, also one ignored
  // below; a tool set by code leaves an instrument error or a note on
  // missing data in place.
  if (SSActiveToolBars1.UserOrigin()) instrument::ShowStatus("");
  // Set while code changes tool states, so that showing a state does not send it back to the
  // instrument as a command.
  if (mainwin::ToolbarBusy) return;
  // Key and state are copied before any action runs, so later stages see the click as it was even
  // if an action changes the tool.
  const std::string key = tool.ID;
  const bool on = tool.State == 1;
  // Stands ahead of both tables, because the local one also holds actions that start a sweep, such
  // as ID_DIG and ID_MDI.
  if (RefusedDuringAcquisition(tool)) return;

  const auto& local = LocalActions();
  if (auto it = local.find(key); it != local.end()) {
    it->second(key, on);
    return;
  }
  // The reverse of the general link rule, so it has its own branch; without a link the key goes on
  // to the second table.
  if (key == "ID_Open") {
    if (Connected) return;  // a data file opens only while disconnected
  } else if (!AnyLinkState(key) && !Connected) {
    return;
  }

  const auto& main = MainActions();
  // A miss is normal here: the measurement, math, generator, acquisition and persistence families
  // are not in the table and are served by the prefix stage.
  if (auto it = main.find(key); it != main.end()) it->second(key, on);
  PrefixStage(key, on);
}

void SSActiveToolBars1_CtlClick(Tool& tool) {
  // Tested before the status line is cleared, unlike in the click handler, so a choice made by
  // code under this flag changes nothing at all.
  if (mainwin::ToolbarBusy) return;
  if (SSActiveToolBars1.UserOrigin()) instrument::ShowStatus("");
  const std::string& key = tool.ID;
  const int i = tool.ListIndex;
  if (i < 0) return;  // nothing chosen
  if (key == "ID_TB") {
    // A time-base command ends in a sweep: not inside another acquisition.
    if (acquisition::RefuseDuringAcquisition()) return SSActiveToolBars1.UndoUserAction();
    instrument::SetTimebaseScale(tool.Text());
    return;
  }
  auto index = static_cast<int16_t>(i);  // combo lists are short
  if (key == "ID_Scale") {
    // The old unit has to be saved before it is overwritten, since converting the held spectrum
    // needs both. Markers are cleared first, as their positions belong to the old unit.
    const int16_t before = acquisition::FftScale;
    acquisition::FftScale = index;
    display::ClearMarkers();
    acquisition::ReexpressSpectrum(before);  // what is held and shown goes over to the new unit
  } else if (key == "ID_AVG") {
    // The index is an exponent: entry 0 means 1 pass, entry 3 means 8. 30 is the limit because 2
    // to the power 31 does not fit in a signed 32-bit integer; a higher index leaves the count
    // unchanged.
    if (i <= 30) acquisition::AverageCount = int32_t{1} << i;
  } else if (key == "ID_Window") {
    // Window and bins are only stored; no new spectrum is started here.
    acquisition::FftWindow = index;
  } else if (key == "ID_Bins") {
    acquisition::FftExponent = index;
  }
}

void SSActiveToolBars1_ToolDropDown(Tool& tool, int x, int y) {
  // Cleared first, so that a drop-down of any other tool leaves no channel selected.
  MenuChannel = 0;
  static const char* const channelKeys[] = {"ID_CH1", "ID_CH2", "ID_CH3", "ID_CH4"};
  for (int16_t n = 1; n <= 4; ++n)
    if (tool.ID == channelKeys[n - 1]) MenuChannel = n;
  if (MenuChannel == 0) return;
  // Its menu ends in a read-back, which must not run inside an acquisition.
  if (acquisition::RefuseDuringAcquisition()) return;

  auto& bar = SSActiveToolBars1;
  // Without this, setting a state below could run the click handler and send the channel's own
  // settings back as commands. It is lifted before the menu opens, or the user's choice would be
  // ignored too.
  mainwin::ToolbarBusy = true;
  const auto& ch = instrument::Channels[static_cast<size_t>(MenuChannel)];
  bar.SetState("ID_AC", ch.Coupling == "AC" ? 1 : 0);
  bar.SetState("ID_DC", ch.Coupling == "DC" ? 1 : 0);
  bar.SetState("ID_BW", ch.BwLimit == 1 ? 1 : 0);
  bar.SetState("ID_CHANINV", ch.Inverted ? 1 : 0);
  // Scale is in volts per division: 0.5 gives 500 and ticks ID_500. Values that do not convert to
  // 16 bits, or that come to 0, tick nothing.
  if (auto mv = platform::ToInt16(ch.Scale * 1000); mv && *mv != 0)
    bar.SetState("ID_" + platform::FormatInt(*mv), 1);  // no tool between the steps: nothing checked
  mainwin::ToolbarBusy = false;

  bar.PopupMenu("mnu_Channel", x, y);
  // Runs after the menu call, to bring the held state in line with what the instrument now
  // reports.
  if (Connected) instrument::ReadScopeState();
}

// Acts on the trigger channel, not on MenuChannel, and does nothing while that channel is unknown.
void StepVScale(int16_t delta) {
  if (!instrument::TriggerChannelKnown()) return;
  int index = mainwin::VScaleIndex + delta;
  const int last = static_cast<int>(mainwin::VScaleTable.size()) - 1;
  // Holds the index at the table's ends: with a last index of 11, a step up from 11 stays at 11.
  // The scale is then sent again and the sweep still runs.
  index = index < 0 ? 0 : (index > last ? last : index);
  mainwin::VScaleIndex = static_cast<int16_t>(index);
  // 32 bits: the steps times a 10:1 or 100:1 probe no longer fit in 16.
  if (auto mv = platform::ToInt32(mainwin::VScaleTable[static_cast<size_t>(index)])) {
    // A table value of 500 on channel 1 sends ":CHANnel1:SCALe 500mV".
    instrument::SendCommand(":CHANnel" + platform::FormatInt(instrument::TriggerChannel) + ":SCALe " +
                            platform::FormatInt(*mv) + "mV");
  }
  acquisition::ID_Sweep(NotStopped());
}

void StepTimeBase(int16_t delta) {
  const Tool* tb = SSActiveToolBars1.Find("ID_TB");
  if (!tb) return;
  // With nothing selected the index is -1, so a step up chooses entry 0 and a step down is turned
  // away below.
  int next = tb->ListIndex + delta;
  if (next < 0 || next >= static_cast<int>(tb->ComboItems.size())) return;  // past either end: nothing
  SSActiveToolBars1.SetListIndex("ID_TB", next);
}

void ConnectToolbarHandlers() {
  // Assignment replaces whatever handler was there, so calling this twice does no harm. After
  // ResetControls has cleared the handlers it must be called again.
  SSActiveToolBars1.onToolClick = SSActiveToolBars1_ToolClick;
  SSActiveToolBars1.onCtlClick = SSActiveToolBars1_CtlClick;
  SSActiveToolBars1.onToolDropDown = SSActiveToolBars1_ToolDropDown;
}

}  // namespace frmKeysight
