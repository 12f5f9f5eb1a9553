// The channel, trigger and time-base setters against the simulated
// instrument: the exact lines it received and the re-acquisition asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "instrument/commands.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "acquisition/sample_store.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "support/command_fixture.h"

using namespace instrument;

namespace {

using ChannelCommandTest = CommandTest;

TEST_F(ChannelCommandTest, HoldOffIsTheSizeOfTheTimeKeptBetweenFortyNanosecondsAndTenSeconds) {
  struct Case {
    double seconds;
    const char* line;
  } cases[] = {
      {-2e-9, ":TRIGger:HOLDoff 4E-08"}, {30, ":TRIGger:HOLDoff 10"},     {40e-9, ":TRIGger:HOLDoff 4E-08"},
      {10, ":TRIGger:HOLDoff 10"},       {-0.002, ":TRIGger:HOLDoff .002"}, {0, ":TRIGger:HOLDoff 4E-08"},
      {1.5e-7, ":TRIGger:HOLDoff 1.5E-07"}, {std::numeric_limits<double>::infinity(), ":TRIGger:HOLDoff 10"},
  };
  for (const auto& c : cases) {
    SetTriggerHoldoff(c.seconds);
    EXPECT_EQ(Sent(), Lines{c.line}) << c.seconds;
    EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"}) << c.seconds;
  }
  SetTriggerHoldoff(std::nan(""));  // no time at all: nothing goes out
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Taken(), Lines{});
}

TEST_F(ChannelCommandTest, TimeBaseLabelsAreSentInSecondsThenEventsRunOnceAndItSweepsIfRunning) {
  auto seconds = [](const std::string& line) { return platform::LeadingNumber(line.substr(line.find(' ') + 1)); };
  struct Case {
    const char* label;
    const char* line;
  } cases[] = {
      {"200.0pS/", ":TIMebase:SCALe 2E-10"}, {"1.00S/", ":TIMebase:SCALe 1"},
      {"500.0\xC2\xB5S/", ":TIMebase:SCALe .0005"}, {"10.00nS/", ":TIMebase:SCALe 1E-08"},
      {"20.0mS/", ":TIMebase:SCALe .02"},   {"100.0\xC2\xB5S/", ":TIMebase:SCALe .0001"},
      {"50.0S/", ":TIMebase:SCALe 50"},
  };
  for (bool stopped : {true, false}) {
    Sim(stopped ? ":STOP" : ":RUN");  // the sweep's status poll keeps ScopeStopped so
    ScopeStopped = stopped;
    for (const auto& c : cases) {
      ui.sleeps.clear();
      int yieldsBefore = -1;
      ui.yields = 0;
      ui.onYield = [&] {
        if (yieldsBefore < 0) yieldsBefore = static_cast<int>(Received().size());
      };
      const size_t linesBefore = Received().size();
      SetTimebaseScale(c.label);
      ui.onYield = nullptr;
      EXPECT_EQ(Sent(), Lines{c.line}) << c.label;
      ASSERT_FALSE(ui.sleeps.empty()) << c.label;
      EXPECT_EQ(ui.sleeps.front(), 100) << c.label;  // then the sweep's own pauses
      // Queued events ran once before the sweep asked anything.
      EXPECT_GE(ui.yields, 1) << c.label;
      // Before it only the command and its error drain went out (a time base
      // beyond the instrument's range is held at its limit and reported).
      const auto all = Received();
      ASSERT_GE(yieldsBefore, static_cast<int>(linesBefore) + 2) << c.label;
      EXPECT_EQ(all[linesBefore], c.line) << c.label;
      for (size_t i = linesBefore + 1; i < static_cast<size_t>(yieldsBefore); ++i)
        EXPECT_EQ(all[i], ":SYSTem:ERRor?") << c.label;
      const Lines calls = Taken();
      ASSERT_EQ(calls.size(), 1u) << c.label;
      if (seconds(c.line) <= 0.02) {  // slower time bases are read, not digitized
        EXPECT_EQ(calls[0], stopped ? "ID_Sweep(False)" : "ID_Sweep(True)") << c.label;
      }
    }
  }
}

TEST_F(ChannelCommandTest, ScaleStepsGoToChannelsThatExist) {
  SetChannelScale(2, "ID_5000");  // running: sweep with a digitize
  EXPECT_EQ(Sent(), Lines{":CHANnel2:SCALe 5000mV"});
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});
  Sim(":STOP");
  ScopeStopped = true;  // as the next poll will find it
  SetChannelScale(4, "ID_500");
  EXPECT_EQ(Sent(), Lines{":CHANnel4:SCALe 500mV"});
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(False)"});  // stopped: read and redrawn only
  NumChannels = 2;
  for (int16_t ch : {0, 3, 4, -1}) {
    SetChannelScale(ch, "ID_5000");
    SetChannelCoupling(ch, true);
    SetChannelBwLimit(ch, 1);
    SetChannelProbe(ch, 10);
    SetChannelOffset(ch, 1);
    EXPECT_EQ(Sent(), Lines{}) << ch;
    EXPECT_EQ(Taken(), Lines{}) << ch;
  }
}

TEST_F(ChannelCommandTest, OffsetIsDivisionsTimesVoltsPerDivisionInMillivoltsWithinFourDivisions) {
  Sim(":STOP");
  ScopeStopped = true;
  struct Case {
    double divisions;
    Lines lines;
  } cases[] = {
      {2, {":CHANnel1:OFFSet 1000mV"}}, {-4, {":CHANnel1:OFFSet -2000mV"}}, {4, {":CHANnel1:OFFSet 2000mV"}},
      {0.3, {":CHANnel1:OFFSet 150mV"}}, {-0.0, {":CHANnel1:OFFSet 0mV"}},  {4.5, {}},
      {-4.01, {}},                       {std::nan(""), {}},
  };
  for (const auto& c : cases) {
    Channels[1].Scale = 0.5;  // as the instrument shows it; the read-back may change it
    SetChannelOffset(1, c.divisions);
    EXPECT_EQ(Sent(), c.lines) << c.divisions;
    EXPECT_EQ(Taken(), c.lines.empty() ? Lines{} : Lines{"ID_Sweep(False)"}) << c.divisions;
  }
}

TEST_F(ChannelCommandTest, ChannelSettingsSweepWithADigitize) {
  Sim(":STOP");  // also when stopped
  Lines sent;
  SetChannelCoupling(3, false);
  for (auto& l : Sent()) sent.push_back(l);
  SetChannelBwLimit(3, 1);
  for (auto& l : Sent()) sent.push_back(l);
  SetChannelProbe(3, 0.5);
  for (auto& l : Sent()) sent.push_back(l);
  SetChannelProbe(1, 1000);
  for (auto& l : Sent()) sent.push_back(l);
  EXPECT_EQ(sent,
            (Lines{":CHANnel3:COUPling AC", ":CHANnel3:BWLimit 1", ":CHANnel3:PROBe .5", ":CHANnel1:PROBe 1000"}));
  EXPECT_EQ(Taken(), Lines(4, "ID_Sweep(True)"));
}

TEST_F(ChannelCommandTest, ChannelDisplayMarksTheChannelAndItsToolInAnyLinkState) {
  AddTools({"ID_CH1", "ID_CH2", "ID_CH3", "ID_CH4"});
  NumChannels = 2;  // the display accepts every channel of the table
  SetChannelDisplay(3, true, true);
  EXPECT_EQ(Sent(), Lines{":CHANnel3:DISPlay 1"});
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});
  EXPECT_TRUE(Channels[3].Displayed);
  EXPECT_EQ(ToolState("ID_CH3"), 1);
  SetChannelDisplay(3, false, false);  // the spectrum pass: no sweep of its own
  EXPECT_EQ(Sent(), Lines{":CHANnel3:DISPlay 0"});
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_EQ(ToolState("ID_CH3"), 0);
  SetChannelDisplay(5, true, true);
  SetChannelDisplay(0, true, true);
  EXPECT_EQ(Sent(), Lines{});

  VisaTimedOut = true;  // a timed-out link changes neither the model nor the tool
  SetChannelDisplay(2, true, true);
  EXPECT_FALSE(Channels[2].Displayed);
  EXPECT_EQ(ToolState("ID_CH2"), 0);
  VisaTimedOut = false;

  CloseInstrument();
  SetChannelDisplay(2, true, true);  // offline: marked, nothing redrawn
  EXPECT_TRUE(Channels[2].Displayed);
  EXPECT_EQ(ToolState("ID_CH2"), 1);
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_FALSE(mainwin::ToolbarBusy);
  // The tool changes were made inside the bracket, so they raised no action.
  EXPECT_FALSE(clicks.empty());
  for (const auto& c : clicks) EXPECT_TRUE(c.busy) << c.key;
}

TEST_F(ChannelCommandTest, TriggerSourceFollowsTheModelOnlineAndOffline) {
  SetTriggerSource(2, true);
  EXPECT_EQ(Sent(), Lines{":TRIGger:EDGE:SOURce CHAN2"});
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});
  EXPECT_EQ(TriggerChannel, 2);
  EXPECT_EQ(ActiveChannel, 2);
  EXPECT_EQ(OfflineTriggerChannel, 0);  // only while offline
  SetTriggerSource(7, false);
  EXPECT_EQ(Sent(), Lines{":TRIGger:EDGE:SOURce LINE"});
  EXPECT_EQ(TriggerChannel, 2);
  EXPECT_EQ(TriggerSource, "LINE");
  NumChannels = 2;
  SetTriggerSource(3, true);  // no such channel: nothing at all
  SetTriggerSource(9, true);
  SetTriggerSource(0, true);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_EQ(TriggerSource, "LINE");

  CloseInstrument();
  NumChannels = 4;
  SetTriggerSource(6, true);
  EXPECT_EQ(TriggerSource, "EXT");
  EXPECT_EQ(Taken(), Lines{});  // offline, not a channel: no replay
  SetTriggerSource(3, true);
  EXPECT_EQ(TriggerChannel, 3);
  EXPECT_EQ(ActiveChannel, 3);
  EXPECT_EQ(OfflineTriggerChannel, 3);
  EXPECT_EQ(TriggerSource, "CHAN3");
  EXPECT_EQ(Sent(), Lines{});  // the replay works on the opened data only
}

TEST_F(ChannelCommandTest, TriggerLevelIsMinusDivisionsTimesTheTriggerChannelsScale) {
  SetTriggerLevel(1);  // before the first read-back: no trigger channel
  EXPECT_EQ(Sent(), Lines{});
  TriggerChannel = 2;
  Channels[2].Scale = 0.2;
  Channels[2].Offset = 5;  // not added
  Lines sent;
  for (double d : {1.5, -2.0, 0.0, 4.5}) {
    TriggerChannel = 2;
    Channels[2].Scale = 0.2;
    SetTriggerLevel(d);
    for (auto& l : Sent()) sent.push_back(l);
  }
  EXPECT_EQ(sent, (Lines{":TRIGger:EDGE:LEVel -.3", ":TRIGger:EDGE:LEVel .4", ":TRIGger:EDGE:LEVel 0"}));
  EXPECT_EQ(Taken(), Lines(3, "ID_Sweep(True)"));
}

TEST_F(ChannelCommandTest, LetterCodesAreComparedExactly) {
  Lines sent;
  auto look = [&] {
    for (auto& l : Sent()) sent.push_back(l);
  };
  SetTriggerSlope("P");
  look();
  SetTriggerSlope("E");
  look();
  SetTriggerCoupling("L");
  look();
  SetTriggerReject("H");
  look();
  SetTriggerReject("O");
  look();
  for (const char* bad : {"p", "X", "", "PP", "n"}) {
    SetTriggerSlope(bad);
    SetTriggerCoupling(bad);
    SetTriggerReject(bad);
  }
  look();
  EXPECT_EQ(sent, (Lines{":Trigger:EDGE:SLOPe POS", ":Trigger:EDGE:SLOPe EITH", ":Trigger:EDGE:COUPLing LFR",
                           ":Trigger:EDGE:REJect HFReject", ":Trigger:EDGE:REJect OFF"}));
  EXPECT_EQ(Taken(), Lines(5, "ID_Sweep(True)"));
}

TEST_F(ChannelCommandTest, NoiseRejectAndSweepModeNeverSweepAndAutoFollowsItsTool) {
  AddTools({"ID_TGSA", "ID_TGSN"});
  SetTriggerNoiseReject(true);
  SetTriggerNoiseReject(false);
  SetTriggerSweep(1);
  EXPECT_EQ(ToolState("ID_TGSA"), 1);
  SetTriggerSweep(0);
  EXPECT_EQ(ToolState("ID_TGSA"), 0);
  EXPECT_EQ(ToolState("ID_TGSN"), 0);  // not touched
  frmKeysight::SSActiveToolBars1.SetState("ID_TGSA", 1);
  SetTriggerSweep(2);  // another mode leaves the tool
  EXPECT_EQ(ToolState("ID_TGSA"), 1);
  EXPECT_EQ(Sent(), (Lines{":TRIGger:NREJect 1", ":TRIGger:NREJect 0", ":TRIGger:SWEep AUTO",
                           ":TRIGger:SWEep NORMal", ":TRIGger:SWEep NORMal"}));
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

TEST_F(ChannelCommandTest, TimeBaseModeSweepsOnlyForMainAndReferenceAlways) {
  SetTimebaseMode("ID_TMW");
  EXPECT_EQ(Sent(), Lines{":TIMebase:MODE WIND"});
  EXPECT_EQ(Taken(), Lines{});
  SetTimebaseMode("ID_TMX");
  SetTimebaseMode("ID_TMR");
  EXPECT_EQ(Taken(), Lines{});
  Lines sent = Sent();
  SetTimebaseMode("ID_TMM");
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});
  for (auto& l : Sent()) sent.push_back(l);
  for (const char* k : {"ID_TRL", "ID_TRC", "ID_TRR"}) {
    SetTimebaseReference(k);
    for (auto& l : Sent()) sent.push_back(l);
  }
  SetTimebaseMode("ID_TM");  // too short: nothing
  SetTimebaseReference("ID_TRQ");
  for (auto& l : Sent()) sent.push_back(l);
  EXPECT_EQ(sent, (Lines{":TIMebase:MODE XY", ":TIMebase:MODE ROLL", ":TIMebase:MODE MAIN",
                         ":TIMebase:REFerence LEFT", ":TIMebase:REFerence CENTER", ":TIMebase:REFerence RIGHT"}));
  EXPECT_EQ(Taken(), Lines(3, "ID_Sweep(True)"));
}

TEST_F(ChannelCommandTest, TheInstrumentAcceptsEverySetterLine) {
  // Nothing the setters send is refused: no error reaches the status line,
  // and what the instrument keeps reads back as sent.
  const std::function<void()> setters[] = {
      [] { SetChannelDisplay(1, true, false); },
      [] { SetChannelCoupling(1, true); },
      [] { SetChannelBwLimit(1, 0); },
      [] { SetChannelProbe(1, 10); },
      [] { SetChannelScale(1, "ID_20"); },
      [] { SetChannelOffset(1, -1); },
      [] { SetTriggerSource(1, false); },
      [] { SetTriggerLevel(0.5); },
      [] { SetTriggerSlope("N"); },
      [] { SetTriggerCoupling("A"); },
      [] { SetTriggerReject("L"); },
      [] { SetTriggerNoiseReject(true); },
      [] { SetTriggerSweep(1); },
      [] { SetTriggerHoldoff(1e-6); },
      [] { SetTimebaseScale("2.00mS/"); },
      [] { SetTimebaseMode("ID_TMM"); },
      [] { SetTimebaseReference("ID_TRC"); },
  };
  int i = 0;
  for (const auto& set : setters) {
    frmKeysight::lblScreen.SetCaption("");
    set();
    EXPECT_EQ(Sent().size(), 1u) << i;
    EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos)
        << i << ": " << frmKeysight::lblScreen.Caption();
    ++i;
  }
}

}  // namespace

namespace {

using ChannelReadBackTest = CommandTest;

// What the setters send, the instrument keeps: the read-back shows it.
TEST_F(ChannelReadBackTest, TheReadBackShowsWhatTheSettersSent) {
  Sim(":STOP");
  ScopeStopped = true;
  SetChannelScale(2, "ID_5000");
  Channels[2].Scale = 5;
  SetChannelOffset(2, 2);  // 10000 mV
  SetChannelCoupling(2, false);
  SetChannelProbe(2, 10);
  SetTriggerSource(2, false);
  SetTriggerHoldoff(-2e-9);
  SetTriggerSlope("N");
  SetTriggerCoupling("L");
  SetTriggerReject("H");
  SetTriggerNoiseReject(true);
  SetTimebaseScale("500.0\xC2\xB5S/");
  SetTimebaseReference("ID_TRL");
  SetTriggerLevel(-1);  // one division above the centre: + V/div of the trigger channel
  const double levelSent = Channels[static_cast<size_t>(TriggerChannel)].Scale;
  SetTimebaseMode("ID_TMW");
  SetTriggerSweep(0);  // last: the sweeps' downloads switch the trigger to auto
  ReadScopeState();
  EXPECT_DOUBLE_EQ(Channels[2].Scale, 5);
  EXPECT_DOUBLE_EQ(Channels[2].Offset, 10);
  EXPECT_EQ(Channels[2].Coupling, "AC");
  EXPECT_EQ(Channels[2].Probe, 10);
  EXPECT_EQ(TriggerSource, "CHAN2");
  EXPECT_EQ(TriggerChannel, 2);
  EXPECT_DOUBLE_EQ(TriggerHoldoff, 4e-8);
  EXPECT_EQ(TriggerSlope, "NEG");
  EXPECT_EQ(TriggerCoupling, "L");
  EXPECT_EQ(TriggerReject, "H");
  EXPECT_TRUE(TriggerNoiseReject);
  EXPECT_EQ(TriggerSweepAuto, 0);
  EXPECT_DOUBLE_EQ(acquisition::TimebaseScale, 5e-4);
  EXPECT_EQ(TimebaseReference, "L");
  EXPECT_EQ(TimebaseMode, "W");
  EXPECT_DOUBLE_EQ(TriggerLevel, levelSent);
  EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos)
      << frmKeysight::lblScreen.Caption();
}

}  // namespace
