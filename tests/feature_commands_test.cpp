// The feature commands against the simulated instrument: voltmeter, math,
// measurements, the instrument's FFT, generator, acquisition, persistence
// and run control, checked by the exact lines received.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "acquisition/sample_store.h"
#include "dialogs/wgen_form.h"
#include "instrument/commands.h"
#include "main_window/toolbar_state.h"
#include "support/command_fixture.h"

using namespace instrument;
using platform::MsgResult;

namespace {

// The tests start with both options on, math function 1 and generator 1 selected, so expected
// lines begin with :FUNC1 or :WGEN1 until a test picks another. Sent() and Taken() hand back only
// what came since their last call, so a check left out would leak its lines into the next one. The
// lists in ui keep growing until cleared.
class FeatureCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Set after the base's SetUp, so that nothing it assigns can replace these values.
    DvmOption = WgenOption = true;
    MathPrefix = ":FUNC1";
    Wgen.Prefix = ":WGEN1";
  }
};

// The refusal compares the number in the trigger source with the voltmeter's source: CHAN2 against
// 2 is refused, against 1 it is sent.
TEST_F(FeatureCommandTest, AutoRangeIsRefusedWhileTheVoltmeterMeasuresTheTriggerChannel) {
  TriggerSource = "CHAN2";
  Dvm.Source = 2;
  SetDvmAutoRange(1);
  EXPECT_EQ(Sent(), Lines{});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Not available in this mode");
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Critical);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  EXPECT_EQ(Taken(), Lines{"ReadDvmState()"});  // puts the tool back

  Dvm.Source = 1;
  SetDvmAutoRange(1);
  SetDvmAutoRange(0);
  EXPECT_EQ(Sent(), (Lines{":DVM:ARANge 1", ":DVM:ARANge 0"}));
  // Still the one box from the refusal above, so the two accepted calls showed none.
  EXPECT_EQ(ui.boxes.size(), 1u);
  // A trigger that is no channel counts as channel 0: refused while the
  // voltmeter's source is still 0.
  TriggerSource = "EXT";
  Dvm.Source = 0;
  SetDvmAutoRange(1);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(ui.boxes.size(), 2u);
}

// Each voltmeter setting goes out, waits 1000 ms under the hourglass, and then reads the state
// back.
TEST_F(FeatureCommandTest, VoltmeterCommandsWaitASecondWithoutEventsThenReadBackAndRedraw) {
  SetDvmSource(3);
  EXPECT_EQ(Sent(), Lines{":DVM:SOURce CHANnel3"});
  EXPECT_EQ(ui.sleeps, std::vector<int>{1000});
  // No yield means the wait never hands control to the event loop, so no user event is handled
  // between the write and the read-back.
  EXPECT_EQ(ui.yields, 0);
  EXPECT_EQ(ui.pointers, (std::vector<platform::Pointer>{platform::Pointer::Hourglass, platform::Pointer::Default}));
  EXPECT_EQ(Taken(), Lines{"ReadDvmState()"});
  // Six mode numbers give four lines, so two of them send nothing. The check fixes the order of
  // the four names, not which numbers are silent.
  for (int16_t m = 0; m <= 5; ++m) SetDvmMode(m);
  EXPECT_EQ(Sent(), (Lines{":DVM:Mode ACRMs", ":DVM:Mode DC", ":DVM:Mode DCRMs", ":DVM:Mode FREQuency"}));
  SetDvmEnable(1, true);
  EXPECT_EQ(Sent(), Lines{":DVM:ENABle 1"});
  // Drops the read-back of the call above, so that the empty check further down speaks only for
  // the call with false.
  Taken();
  SetDvmEnable(0, false);  // the sweep's switch: no read-back, no wait
  EXPECT_EQ(Sent(), Lines{":DVM:ENABle 0"});
  EXPECT_EQ(Taken(), Lines{});

  DvmOption = false;  // no voltmeter: nothing at all
  // The earlier waits are still listed; without this the final check for no sleeps could not pass.
  ui.sleeps.clear();
  SetDvmEnable(1, true);
  SetDvmSource(1);
  SetDvmMode(1);
  SetDvmAutoRange(1);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_TRUE(ui.sleeps.empty());
}

// The part of the key after ID_MS is the measurement's name, so ID_MSFREQ gives FREQ. The RMS keys
// carry two more choices: AC or DC, then N for a cycle or F for the display, so ID_MSVRMSACF
// becomes VRMS DISP,AC.
TEST_F(FeatureCommandTest, MeasurementNamesComeFromTheKeyWithTheFourRmsForms) {
  struct Case {
    const char* key;
    const char* line;
  } cases[] = {
      {"ID_MSVRMSDCN", ":MEASure:VRMS CYCL,DC"}, {"ID_MSVRMSACN", ":MEASure:VRMS CYCL,AC"},
      {"ID_MSVRMSDCF", ":MEASure:VRMS DISP,DC"}, {"ID_MSVRMSACF", ":MEASure:VRMS DISP,AC"},
      {"ID_MSCLE", ":MEASure:CLE"},              {"ID_MSFREQ", ":MEASure:FREQ"},
      {"ID_MSRIS", ":MEASure:RIS"},              {"ID_MSVPP", ":MEASure:VPP"},
  };
  for (const auto& c : cases) {
    SendMeasureCommand(c.key);
    EXPECT_EQ(Sent(), Lines{c.line}) << c.key;
  }
  // The caption is searched as well, so a line with the right text that raised an instrument error
  // still fails the test.
  EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos);
}

// The tool follows the instrument's answer and not the request: the source is written, queried,
// and the text before the first comma names the tool to press.
TEST_F(FeatureCommandTest, MeasurementSourcePressesTheToolOfTheFirstSourceAnswered) {
  AddTools({"ID_MEASCHAN1", "ID_MEASCHAN2", "ID_MEASEXT"});
  SetMeasureSource("ID_MEASCHAN2");
  EXPECT_EQ(Sent(), (Lines{":MEASure:SOURce CHAN2", ":MEASure:SOURce?"}));
  EXPECT_FALSE(MeasureSource.empty());
  // When there is no comma, find gives npos and substr returns the whole answer, so this
  // comparison holds for a single source too.
  EXPECT_EQ(MeasureSource.substr(0, MeasureSource.find(',')), "CHAN2");  // the instrument kept it
  EXPECT_EQ(ToolState("ID_MEASCHAN2"), 1) << MeasureSource;
  // The first of the answered pair counts.
  Sim(":SIMulator:ANSWer :MEASure:SOURce? CHAN2,CHAN1");
  // Released by hand, because it is still pressed from the first step and the check below would
  // otherwise pass without any sync.
  frmKeysight::SSActiveToolBars1.SetState("ID_MEASCHAN2", 0);
  // CHAN1 is requested while the prepared answer names CHAN2 first, so the two possible tools can
  // be told apart.
  SetMeasureSource("ID_MEASCHAN1");
  EXPECT_EQ(MeasureSource, "CHAN2,CHAN1");
  EXPECT_EQ(ToolState("ID_MEASCHAN2"), 1);
  EXPECT_EQ(ToolState("ID_MEASCHAN1"), 0);
  // An answer without a comma changes no tool.
  Sim(":SIMulator:ANSWer :MEASure:SOURce? EXT");
  SetMeasureSource("ID_MEASEXT");
  EXPECT_EQ(ToolState("ID_MEASEXT"), 0);
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

// The centre is a quarter of the sample rate and the span half of it: 2E9 / 4 = 500000000 and 2E9
// / 2 = 1000000000. Both queries come first because the rate must be known before these lines can
// be built.
TEST_F(FeatureCommandTest, InstrumentFftAtTwoGigasamplesCentresOnAQuarterAndSpansAHalf) {
  Sim(":SIMulator:ACQuire:SRATe 2E9");
  FftChannel = 3;
  StartScopeFft();
  EXPECT_EQ(Sent(), (Lines{":TIMebase:SCALe?", ":ACQuire:SRATe?", ":FUNC1:DISPlay 1", ":FUNC1:SOURce1 CHAN3",
                           ":FUNC1:OPERation FFT", ":FUNC1:FFT:CENTer 500000000", ":FUNC1:FFT:SPAN 1000000000"}));
  // Kept in thousands of samples per second: 2E9 / 1000 = 2e6.
  EXPECT_DOUBLE_EQ(acquisition::SampleRateK, 2e6);
  EXPECT_GT(acquisition::TimebaseScale, 0);
  EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos);
}

// Centre and span are judged separately, so one can be left out while the other is sent. The five
// calls give 2, 1, 2, 1 and 0 lines.
TEST_F(FeatureCommandTest, FftCentreAndSpanAreWholeHertzPastThirtyTwoBits) {
  SetScopeFftSpan(2.5e9, 5e9);  // beyond 2^31 Hz: no overflow, no sign flip
  SetScopeFftSpan(1e6, 0);      // span 0 changes only the centre
  SetScopeFftSpan(1000.5, 2001.5);  // nearest, halves to even
  // A centre that is no number is skipped, but the span of 1000 still goes out as the last
  // expected line.
  SetScopeFftSpan(std::nan(""), 1e3);
  SetScopeFftSpan(1e30, 0);  // no whole number fits: not sent
  EXPECT_EQ(Sent(), (Lines{":FUNC1:FFT:CENTer 2500000000", ":FUNC1:FFT:SPAN 5000000000", ":FUNC1:FFT:CENTer 1000000",
                           ":FUNC1:FFT:CENTer 1000", ":FUNC1:FFT:SPAN 2002", ":FUNC1:FFT:SPAN 1000"}));
  CloseInstrument();
  SetScopeFftSpan(1e6, 1e6);  // offline: nothing, not even a dropped write
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(FeatureCommandTest, GeneratorResetAsksFirstAndCancelSendsNothing) {
  // Queues the reply that the next message box returns, so the question is answered without a
  // user.
  ui.answers = {MsgResult::Cancel};
  SetWgenFromTool("ID_WGENRST", false);
  EXPECT_EQ(Sent(), Lines{});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "RESET WGEN\r\nAre you sure?");
  EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::OKCancel);
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Question);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  ui.answers = {MsgResult::OK};
  SetWgenFromTool("ID_WGENRST", false);
  EXPECT_EQ(Sent(), Lines{":WGEN1:RST"});

  SetWgenFromTool("ID_WGEN2", true);  // picks the generator, sends nothing
  EXPECT_EQ(Wgen.Prefix, ":WGEN2");
  SetWgenOutput(true, false);
  SetWgenOutput(false, true);
  EXPECT_EQ(Sent(), (Lines{":WGEN2:OUTPut 1", ":WGEN2:OUTPut 0"}));
  EXPECT_EQ(Taken(), Lines{"ID_Sweep(True)"});
  SetWgenFromTool("ID_WGENSET", false);
  EXPECT_EQ(Taken(), Lines{"ReadWgenState()"});
  dialogs::frmWGEN* panel = dialogs::WgenForm();
  ASSERT_NE(panel, nullptr);  // opened without blocking
  SetWgenFromTool("ID_WGENSET", false);
  EXPECT_EQ(dialogs::WgenForm(), panel);  // the open one comes back, no second panel
  dialogs::UnloadWgenForm();
  // Clears what opening the panel twice has recorded before the part without the generator option.
  Taken();

  // Without the option the reset does not even ask, and choosing generator 1 leaves the prefix at
  // :WGEN2.
  WgenOption = false;
  SetWgenOutput(true, true);
  SetWgenFromTool("ID_WGENRST", false);
  SetWgenFromTool("ID_WGEN1", false);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Wgen.Prefix, ":WGEN2");
  // The two boxes are the cancelled and the confirmed reset from above.
  EXPECT_EQ(ui.boxes.size(), 2u);
}

// Choosing a function changes only the prefix that later commands use, so SUBT and the display
// line go to :FUNC2 after ID_MATHFUNC2.
TEST_F(FeatureCommandTest, MathToolsSetTheFunctionAndSyncTheirTools) {
  AddTools({"ID_MATHADD", "ID_MATHSUBT", "ID_MATHFFT", "ID_MATHDISP"});
  SetMathFromTool("ID_MATHFUNC2", true);
  EXPECT_EQ(MathPrefix, ":FUNC2");
  EXPECT_EQ(Sent(), Lines{});
  SetMathFromTool("ID_MATHSUBT", true);
  SetMathFromTool("ID_MATHDISP", true);
  EXPECT_EQ(Sent(), (Lines{":FUNC2:OPERation SUBT", ":FUNC2:DISPlay 1"}));
  EXPECT_EQ(MathOperation, "SUBT");
  EXPECT_TRUE(MathDisplay);
  EXPECT_EQ(ToolState("ID_MATHSUBT"), 1);
  EXPECT_EQ(ToolState("ID_MATHDISP"), 1);
  // The sync runs after FUNC1/FUNC2 too: a display switched off elsewhere shows.
  MathDisplay = false;
  SetMathFromTool("ID_MATHFUNC1", true);
  EXPECT_EQ(ToolState("ID_MATHDISP"), 0);
  SetMathFromTool("ID_MATHSET", false);  // function 1 now: its state is read back
  EXPECT_EQ(Sent(), Lines{":FUNC1:DISPlay 1"});
  EXPECT_EQ(Taken(), Lines{"ReadMathState()"});
  EXPECT_EQ(ui.dialogs, 1);  // the math panel, shown modally
  // The read-back may have changed the operation, so the test compares it before and after the
  // unknown key instead of expecting a fixed name.
  const std::string kept = MathOperation;  // what function 1 holds
  SetMathFromTool("ID_MATHXYZ", true);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(MathOperation, kept);
  EXPECT_FALSE(mainwin::ToolbarBusy);
  // Clicks recorded while the tools were being synced must have seen the busy flag up; the line
  // above checks that it is down again afterwards.
  for (const auto& c : clicks) EXPECT_TRUE(c.busy) << c.key;
}

TEST_F(FeatureCommandTest, PersistenceTimesAreWrittenWithAPeriodWhateverTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string behind the returned
  // pointer.
  const std::string saved = old ? old : "C";
  // A locale that is not installed gives null and leaves the current one in force; the test then
  // still runs, and the failure text says so.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  // ID_PERSVAR sends this text as it stands, hence 2.0 in the expected lines where ID_PERS10 gives
  // a plain 1.
  PersistenceTime = "2.0";
  // Eight keys but seven lines: the last key is unknown and sends nothing.
  for (const char* k : {"ID_PERS01", "ID_PERS05", "ID_PERS10", "ID_PERSINF", "ID_PERSMIN", "ID_PERSVAR", "ID_PERSCLR",
                        "ID_PERSXX"})
    SetPersistence(k, true);
  // Restored before the checks, so that a failing one cannot leave the comma locale to later
  // tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(Sent(), (Lines{":Display:PERSistence 0.1", ":Display:PERSistence 0.5", ":Display:PERSistence 1",
                           ":Display:PERSistence INF", ":Display:PERSistence MIN", ":Display:PERSistence 2.0",
                           ":DISPlay:CLEar"}))
      << (german ? "with a comma locale" : "no comma locale installed");
  SetAcquireType("ID_ACQUHRES", true);
  SetAcquireType("ID_ACQUPEAK", true);
  EXPECT_EQ(Sent(), (Lines{":ACQuire:TYPE HRES", ":ACQuire:TYPE PEAK"}));
  EXPECT_EQ(Taken(), Lines{});  // none of them sweeps or reads back
}

TEST_F(FeatureCommandTest, RunControlReadsBackAndTheDefaultSetupDoesNothingMore) {
  RunScope();
  EXPECT_EQ(Sent(), Lines{":RUN"});
  EXPECT_EQ(Taken(), Lines{"ReadScopeState()"});
  StopScope();
  EXPECT_EQ(Sent(), Lines{":STOP"});
  EXPECT_EQ(Taken(), Lines{"ReadScopeState()"});
  // Autoscale is followed by a run command, and the whole sequence reads the state back twice
  // before a single sweep.
  RunAutoscale();
  EXPECT_EQ(Sent(), (Lines{":AUToscale", ":RUN"}));
  EXPECT_EQ(Taken(), (Lines{"ReadScopeState()", "ReadScopeState()", "ID_Sweep(True)"}));
  ApplyDefaultSetup();
  EXPECT_EQ(Sent(), Lines{":SYSTem:PRESet"});
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos);
}

TEST_F(FeatureCommandTest, OfflineTheLinkBoundCommandsDoNothing) {
  CloseInstrument();
  // Discards whatever closing the link recorded, so the empty check below covers only the
  // commands.
  Taken();
  RunScope();
  StopScope();
  SetAcquireType("ID_ACQUAVER", true);
  SetPersistence("ID_PERSCLR", true);
  // The reset must stop before its question, which is why the message boxes are checked too.
  SetWgenFromTool("ID_WGENRST", true);
  EXPECT_EQ(Taken(), Lines{});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Sent(), Lines{});
}

}  // namespace
