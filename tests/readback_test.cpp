// Reading the simulated instrument's state back into the state model and the
// tools: the queries in order, how each answer is read, the probe failure.
#include "instrument/readback.h"

#include <gtest/gtest.h>

#include "acquisition/sample_store.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/toolbar_state.h"
#include "support/instrument_fixture.h"

using namespace instrument;
using Lines = std::vector<std::string>;

namespace {

// Gives the read-back the command roots and the model that it builds its queries from. The math
// and generator readers send nothing while their root is empty, so both roots are set here and
// tests that need another root replace it.
class ReadBackTest : public InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    MathPrefix = ":FUNC";
    Wgen.Prefix = ":WGEN";
    // With model 1 the math read-back leaves out the GOFT queries that it sends with model 0.
    ScopeModel = 1;
  }
  // The eight queries for channel n in the order the read-back sends them; the order matters
  // because whole lists are compared.
  Lines ChannelQueries(int n) {
    Lines out;
    for (const char* s : {":INVert?", ":DISPlay?", ":COUPling?", ":PROBe?", ":BWLimit?", ":SCALe?", ":OFFSet?",
                          ":LABel?"})
      out.push_back(":CHANnel" + std::to_string(n) + s);
    return out;
  }
};

// Checks one full read-back from three sides: the exact sequence of queries, the values stored in
// the state model, and the tools pressed to match.
TEST_F(ReadBackTest, AsksEveryQueryInOrderAndMirrorsTheAnswers) {
  // Sets how many channels are asked, so the expected list below holds two blocks of channel
  // queries.
  NumChannels = 2;
  Setup({":TRIGger:EDGE:SOURce CHAN2", ":CHANnel2:SCALe 50mV", ":CHANnel2:OFFSet -.25", ":CHANnel2:COUPling AC",
         ":CHANnel2:PROBe 10", ":CHANnel2:BWLimit 1", ":CHANnel2:INVert 1", ":CHANnel1:LABel \"ABC\"",
         ":TRIGger:SWEep NORMal", ":TRIGger:NREJect 1", ":TRIGger:HOLDoff 1E-06", ":Trigger:EDGE:SLOPe NEG",
         ":Trigger:EDGE:COUPLing LFR", ":Trigger:EDGE:REJect HFReject", ":TRIGger:EDGE:LEVel .125",
         ":TIMebase:SCALe 2E-07", ":TIMebase:REFerence LEFT", ":TIMebase:MODE ROLL", ":ACQuire:TYPE AVER",
         ":ACQuire:COUNt 16", ":DISPlay:LABel 1", ":MEASure:SOURce CHAN2,CHAN1"});
  // Nonzero beforehand, so the reset to 0 shows. The rate below is in thousands of samples per
  // second: 2e6 gives the caption 2.00GSa/s.
  acquisition::AllocatedPoints = 1234;
  acquisition::SampleRateK = 2e6;
  ReadScopeState();

  // The probe comes first, then the three queries of the status poll, then the trigger. The
  // trigger source is asked twice, before and after the holdoff, and the acquisition type is also
  // asked twice further down; both repeats belong to the expected sequence.
  Lines want = {"*IDN?", ":AER?", "*ESR?", ":OPERegister:CONDition?", ":TRIGger:EDGE:SOURce?", ":TRIGger:HOLDoff?", ":TRIGger:EDGE:SOURce?", ":TRIGger:SWEep?",
                ":TRIGger:NREJect?"};
  for (int n = 1; n <= 2; ++n)
    for (auto& q : ChannelQueries(n)) want.push_back(q);
  for (const char* q : {":TRIGger:EDGE:SLOPe?", ":TRIGger:EDGE:COUPLing?", ":TRIGger:EDGE:REJect?",
                        ":TRIGger:EDGE:LEVel?", ":TIMebase:SCALe?", ":TIMebase:REFerence?", ":TIMebase:Mode?",
                        ":TIMebase:POSition?", ":ACQuire:TYPE?", ":ACQuire:COUNt?", ":ACQuire:TYPE?",
                        ":DISPlay:PERSistence?", ":DISPlay:LABel?", ":MEASure:SOURce?", ":FUNC:DISPlay?",
                        ":FUNC:OPERation?", ":DISPlay:ANNotation?"})
    want.push_back(q);
  EXPECT_EQ(Sent(), want);
  EXPECT_EQ(Status(), "");

  EXPECT_EQ(IdnString, "KEYSIGHT TECHNOLOGIES,DSO-X 3024A,MY12345678,02.50.2019071000");
  EXPECT_EQ(acquisition::AllocatedPoints, 0);
  EXPECT_EQ(TriggerSource, "CHAN2");
  EXPECT_EQ(TriggerChannel, 2);
  EXPECT_DOUBLE_EQ(TriggerHoldoff, 1e-6);
  EXPECT_EQ(TriggerSweepAuto, 0);
  EXPECT_TRUE(TriggerNoiseReject);
  const auto& c2 = Channels[2];
  EXPECT_TRUE(c2.Inverted);
  EXPECT_FALSE(c2.Displayed);
  EXPECT_EQ(c2.Coupling, "AC");
  EXPECT_EQ(c2.Probe, 10);
  EXPECT_EQ(c2.BwLimit, 1);
  EXPECT_EQ(c2.Scale, .05);
  EXPECT_EQ(c2.Offset, -.25);
  EXPECT_EQ(Channels[1].Label, "ABC");
  EXPECT_EQ(c2.Label, "2");
  EXPECT_TRUE(Channels[1].Displayed);
  EXPECT_EQ(TriggerSlope, "NEG");
  // Several answers are kept as their first letter: LFR becomes L, HFReject becomes H, LEFT
  // becomes L and ROLL becomes R. The matching tool keys end in the same letter, such as ID_TCL
  // and ID_TMR.
  EXPECT_EQ(TriggerCoupling, "L");
  EXPECT_EQ(TriggerReject, "H");
  EXPECT_EQ(TriggerLevel, .125);
  EXPECT_EQ(acquisition::TimebaseScale, 2e-7);
  EXPECT_EQ(TimebaseReference, "L");
  EXPECT_EQ(TimebaseMode, "R");
  EXPECT_EQ(AcquireType, "AVER");
  EXPECT_EQ(AcquireCount, 16);
  EXPECT_EQ(AcquireTypeText, "AVER");
  EXPECT_EQ(PersistenceMode, "MIN");
  EXPECT_EQ(PersistenceTime, "2.0");
  EXPECT_TRUE(DisplayLabels);
  EXPECT_EQ(MeasureSource, "CHAN2,CHAN1");
  EXPECT_EQ(mainwin::VScaleIndex, 6);  // the 50 mV step of the trigger channel
  // ID_MEASCHAN2 comes from the part of CHAN2,CHAN1 before the comma.
  for (const char* key : {"ID_CH1", "ID_TGSN", "ID_TGNR", "ID_TSN", "ID_TCL", "ID_TJH", "ID_TRL", "ID_TMR", "ID_TG2",
                          "ID_ACQUAVER", "ID_DISPLBL", "ID_PERSMIN", "ID_MEASCHAN2"})
    EXPECT_EQ(ToolState(key), 1) << key;
  for (const char* key : {"ID_CH2", "ID_TGSA", "ID_TG1"}) EXPECT_EQ(ToolState(key), 0) << key;
  EXPECT_EQ(frmKeysight::SSActiveToolBars1.Find("ID_SR")->Caption, "2.00GSa/s");
  EXPECT_EQ(frmKeysight::SSActiveToolBars1.Find("ID_TB")->ListIndex, 9);  // "200.0nS/"
  EXPECT_FALSE(QuietTimeout);
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

// Runs the read-back once with the flag set and once with it clear. Both must come back unchanged,
// which rules out simply clearing the flag at the end.
TEST_F(ReadBackTest, GivesTheToolBarBackAsItFoundIt) {
  // A sweep nested in the status poll reads back inside the outer read-back;
  // the outer one must still hold the tool bar when the nested one ends.
  mainwin::ToolbarBusy = true;
  ReadScopeState();
  EXPECT_TRUE(mainwin::ToolbarBusy);
  mainwin::ToolbarBusy = false;
  ReadScopeState();
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

// Covers how an answer becomes a source, a channel and a tool. Empty and unknown answers fall back
// to CHA on channel 1, and sources other than a channel also report channel 1 but may press a tool
// of their own.
TEST_F(ReadBackTest, TheTriggerSourceTable) {
  struct Case {
    const char* answer;  // nullptr: the instrument's own (CHAN3)
    const char* source;
    int16_t channel;
    const char* tool;
    // The index grows as the scale gets finer: 500 mV is 3, 200 mV is 4 and 50 mV is 6. A result
    // of 99 means that the read-back left the index alone, as it does for LINE, EXT, WGEN1 and
    // DIG3.
    int16_t vscale;  // VScaleIndex afterwards (starting from 99)
  };
  const Case cases[] = {
      {nullptr, "CHAN3", 3, "ID_TG3", 4},  // channel 3 at 200 mV/div
      {"LINE", "LINE", 1, "ID_TGLINE", 99},
      {"WMOD", "WMO", 1, "ID_TG1", 3},  // channel 1 at 500 mV/div
      {"", "CHA", 1, "ID_TG1", 3},
      {"XYZ", "CHA", 1, "ID_TG1", 3},
      {"EXT", "EXT", 1, "ID_TGEXT", 99},
      {"WGEN1", "WGEN", 1, "ID_TGWAV", 99},
      {"DIG3", "DIG", 1, "ID_TGDIG", 99},
  };
  Setup({":TRIGger:EDGE:SOURce CHANnel3", ":CHANnel3:SCALe .2"});
  for (const Case& c : cases) {
    // The row without a replacement answer stands first in the table, so it reads the source set
    // just above, before any answer is replaced.
    if (c.answer) Setup({std::string(":SIMulator:ANSWer :TRIGger:EDGE:SOURce? ") + c.answer});
    mainwin::VScaleIndex = 99;
    // Released first, so a pressed tool afterwards must be the work of this read-back.
    frmKeysight::SSActiveToolBars1.SetState(c.tool, 0);
    ReadScopeState();
    EXPECT_EQ(TriggerSource, c.source) << c.source;
    EXPECT_EQ(TriggerChannel, c.channel) << c.source;
    EXPECT_EQ(ToolState(c.tool), 1) << c.source;
    EXPECT_EQ(mainwin::VScaleIndex, c.vscale) << c.source;
  }
}

// 0.3 V lies between the 200 mV and 500 mV steps. With no step to match, the index keeps its
// earlier value 7 and is not rounded to a neighbour.
TEST_F(ReadBackTest, AScaleBetweenStepsLeavesTheVoltsPerDivisionStep) {
  Setup({":CHANnel1:SCALe .3"});
  mainwin::VScaleIndex = 7;
  ReadScopeState();
  EXPECT_EQ(mainwin::VScaleIndex, 7);
}

// A numeric persistence time is kept as the text of the answer, while INF puts the time back to
// 2.0. The label cases cover an empty quoted string and an answer too short to hold both quotes.
TEST_F(ReadBackTest, PersistenceTimesAndLabelsWithoutQuotes) {
  Setup({":Display:PERSistence 0.5", ":CHANnel1:LABel \"\""});
  ReadScopeState();
  EXPECT_EQ(ToolState("ID_PERSVAR"), 1);
  EXPECT_EQ(PersistenceTime, "+5.00000E-01");  // the instrument's own form
  EXPECT_EQ(Channels[1].Label, "");
  Setup({":Display:PERSistence INF", ":SIMulator:ANSWer :CHANnel1:LABel? X"});
  ReadScopeState();
  EXPECT_EQ(ToolState("ID_PERSINF"), 1);
  EXPECT_EQ(PersistenceTime, "2.0");
  EXPECT_EQ(Channels[1].Label, "");  // shorter than its two quotes
}

// The outer quotes go first, then each doubled quote becomes one. Six quotes in a row lose the
// outer two, and the remaining four read back as two.
TEST_F(ReadBackTest, AQuoteInsideALabelOrAnnotationReadsBackAsOne) {
  // A quoted answer doubles each quote of its text ("a""b" is the text a"b).
  struct Case {
    const char* sent;  // the quoted string as the instrument stores it
    const char* text;  // the text it stands for
  } cases[] = {
      {"\"a\"\"b\"", "a\"b"},
      {"\"\"\"\"\"\"", "\"\""},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"\"no quote\"", "no quote"},
  };
  for (const auto& c : cases) {
    // The same string goes through the channel label and the annotation text, since both readers
    // must undo the quoting alike.
    Setup({std::string(":CHANnel2:LABel ") + c.sent, std::string(":DISPlay:ANNotation:TEXT ") + c.sent});
    ReadScopeState();
    EXPECT_EQ(Channels[2].Label, c.text) << c.sent;
    ReadAnnotationState(true);
    EXPECT_EQ(AnnotationText, c.text) << c.sent;
  }
}

// The source is stored as answered, but the tool is pressed from the text before a comma, so an
// answer without one leaves the tools as they were.
TEST_F(ReadBackTest, MeasurementSourceWithoutACommaPressesNothing) {
  Setup({":SIMulator:ANSWer :MEASure:SOURce? CHAN3"});
  ReadScopeState();
  EXPECT_EQ(MeasureSource, "CHAN3");
  EXPECT_EQ(ToolState("ID_MEASCHAN3"), 0);
}

// 1.0E+06 does not fit a 16-bit integer, whose top is 32767, so channel 2 keeps its 7. Channel 1
// before it and the scale query after it are still read.
TEST_F(ReadBackTest, ANumberBeyondSixteenBitsIsSkipped) {
  Setup({":CHANnel1:PROBe 5", ":SIMulator:ANSWer :CHANnel2:PROBe? +1.0E+06"});
  Channels[2].Probe = 7;
  ReadScopeState();
  EXPECT_EQ(Channels[1].Probe, 5);
  EXPECT_EQ(Channels[2].Probe, 7);  // kept
  EXPECT_EQ(Channels[2].Scale, .5);  // and the read-back went on
}

// An empty identification ends the read-back after one query. By then the identification text is
// overwritten, the quiet flag cleared and the point count zeroed; trigger state and tools keep the
// values planted here.
TEST_F(ReadBackTest, AnEmptyProbeAnswerChangesOnlyTheProbesOwnValues) {
  Setup({":SIMulator:ANSWer *IDN? "});
  IdnString = "old";
  QuietTimeout = true;
  acquisition::AllocatedPoints = 99;
  TriggerSource = "EXT";
  frmKeysight::SSActiveToolBars1.SetState("ID_TGSA", 1);
  ReadScopeState();
  EXPECT_EQ(Sent(), Lines{"*IDN?"});
  EXPECT_EQ(IdnString, "");
  EXPECT_FALSE(QuietTimeout);
  EXPECT_EQ(acquisition::AllocatedPoints, 0);
  EXPECT_EQ(TriggerSource, "EXT");
  EXPECT_EQ(ToolState("ID_TGSA"), 1);
  EXPECT_FALSE(mainwin::ToolbarBusy);
  EXPECT_EQ(Status(), "");
}

// A probe without an answer counts as a timeout, not as a lost link: the connection stays up and
// the message goes to the status text without a message box.
TEST_F(ReadBackTest, ASilentInstrumentTimesOutOnTheProbeOnly) {
  CloseInstrument();
  Connect({"--silent"});
  ASSERT_TRUE(Connected);
  Mark();
  TriggerSource = "EXT";
  ReadScopeState();
  EXPECT_EQ(Sent(), Lines{"*IDN?"});
  EXPECT_TRUE(VisaTimedOut);
  EXPECT_TRUE(Connected);
  EXPECT_EQ(Status(), "TIME OUT!");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(IdnString, "");
  EXPECT_FALSE(QuietTimeout);
  EXPECT_EQ(TriggerSource, "EXT");
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

// Offline, the first three readers return without touching their state, so the identification
// survives. The voltmeter and annotation readers go on and take the empty answer to their switch
// query as off.
TEST_F(ReadBackTest, OfflineOnlyTheVoltmeterAndAnnotationRunOnEmptyAnswers) {
  CloseInstrument();
  Mark();
  // The options are on, so a missing option cannot be the reason why nothing is asked.
  DvmOption = WgenOption = true;
  Dvm.Enabled = AnnotationOn = true;
  IdnString = "kept";
  ReadScopeState();
  ReadMathState(true);
  ReadWgenState(true);
  EXPECT_EQ(IdnString, "kept");
  ReadDvmState();
  ReadAnnotationState(false);
  EXPECT_FALSE(Dvm.Enabled);
  EXPECT_FALSE(AnnotationOn);
  EXPECT_EQ(Sent(), Lines{});
}

// Follows the voltmeter through an enabled read, readings at and beyond the limits, and a
// switched-off read that keeps the earlier values.
TEST_F(ReadBackTest, TheVoltmeter) {
  DvmOption = true;
  Setup({":DVM:ENABle 1", ":DVM:SOURce CHAN2", ":DVM:ARANge 1", ":SIMulator:ANSWer :DVM:MODE? dcrm"});
  ReadDvmState();
  EXPECT_EQ(Sent(), (Lines{":DVM:ENABle?", ":DVM:MODE?", ":DVM:ARANge?", ":DVM:SOURce?", ":DVM:CURRent?",
                           ":DVM:FREQuency?"}));
  EXPECT_TRUE(Dvm.Enabled);
  EXPECT_EQ(Dvm.Mode, 3);  // upper-cased before the test
  EXPECT_EQ(Dvm.Source, 2);
  EXPECT_EQ(Dvm.AutoRange, 1);
  EXPECT_DOUBLE_EQ(Dvm.Frequency, 2000);
  for (const char* key : {"ID_DVM", "ID_ADVM", "ID_DVMM3", "ID_DVMCH2"}) EXPECT_EQ(ToolState(key), 1) << key;

  // The mode must match in spelling: dcrm gave 3 above, while DC RMS with a space gives 1. The
  // frequency sits exactly on the limit of 1E10 and is kept; the larger value sent next becomes 0.
  Setup({":SIMulator:ANSWer :DVM:MODE? DC RMS", ":SIMulator:ANSWer :DVM:CURRent? +9.9E+37",
         ":SIMulator:ANSWer :DVM:FREQuency? +1.0E+10"});
  ReadDvmState();
  EXPECT_EQ(Dvm.Mode, 1);
  EXPECT_EQ(Dvm.Reading, 0);  // no valid reading
  EXPECT_EQ(Dvm.Frequency, 1e10);  // exactly 1E10 stays
  Setup({":SIMulator:ANSWer :DVM:FREQuency? +9.9E+37"});
  ReadDvmState();
  EXPECT_EQ(Dvm.Frequency, 0);

  // Off: only the switch is asked; the tools show the values kept.
  Setup({":DVM:ENABle 0"});
  ReadDvmState();
  EXPECT_EQ(Sent(), Lines{":DVM:ENABle?"});
  EXPECT_EQ(ToolState("ID_DVM"), 0);
  // The source tool stays pressed because the tools are set from the kept source 2, even though
  // the voltmeter is off.
  EXPECT_EQ(ToolState("ID_DVMCH2"), 1);
  EXPECT_EQ(Dvm.Source, 2);
}

// Starts from window 1 so that BHAR shows as a change to 3. An unknown window name then leaves the
// 3 in place.
TEST_F(ReadBackTest, TheMathFunction) {
  MathPrefix = ":FUNC2";
  ScopeModel = 1;
  MathFftWindow = 1;
  Setup({":FUNC2:OPERation FFT", ":FUNC2:DISPlay 1", ":FUNC2:FFT:WINDow BHAR", ":FUNC2:FFT:SPAN 1E6",
         ":FUNC2:SOURce1 CHAN3"});
  ReadMathState(true);
  Lines want;
  for (const char* q : {":DISPlay?", ":OPERation?", ":FFT:CENTer?", ":FFT:SPAN?", ":FFT:VTYPe?", ":FFT:WINDow?",
                        ":OFFSet?", ":RANGe?", ":REFerence?", ":SCALe?", ":SOURce1?", ":SOURce2?"})
    want.push_back(std::string(":FUNC2") + q);
  EXPECT_EQ(Sent(), want);  // no g(t) queries on this model
  EXPECT_TRUE(MathDisplay);
  EXPECT_EQ(MathOperation, "FFT");
  EXPECT_EQ(MathFftWindow, 3);
  EXPECT_EQ(MathFftSpan, 1e6);
  EXPECT_EQ(MathSource1, "CHAN3");
  for (const char* key : {"ID_MATHFFT", "ID_MATHDISP", "ID_MATHFUNC2"}) EXPECT_EQ(ToolState(key), 1) << key;

  Setup({":SIMulator:ANSWer :FUNCtion2:FFT:WINDow? OTHER"});
  ScopeModel = 0;
  ReadMathState(true);
  EXPECT_EQ(MathFftWindow, 3);  // unchanged
  // Model 0 extends the sequence, which now ends with the second GOFT source.
  Lines sent = Sent();
  EXPECT_EQ(sent.back(), ":FUNC2:GOFT:SOURce2?");
  // The argument false stops after the display and operation queries; true reads the function's
  // full settings.
  ReadMathState(false);
  EXPECT_EQ(Sent(), (Lines{":FUNC2:DISPlay?", ":FUNC2:OPERation?"}));
}

// The queries depend on the waveform. Noise has no frequency to ask for, and with modulation off
// its type is not asked either, so the planted 123 and FM must survive.
TEST_F(ReadBackTest, TheGenerator) {
  WgenOption = true;
  Wgen.Prefix = ":WGEN2";
  Wgen.Frequency = 123;
  Wgen.ModType = "FM";
  Setup({":WGEN2:FUNCtion NOISe", ":WGEN2:VOLTage 2", ":WGEN2:OUTPut 1"});
  ReadWgenState(true);
  Lines want;
  for (const char* q : {":OUTPut?", ":FUNCtion?", ":VOLTage?", ":VOLTage:OFFSet?", ":VOLTage:HIGH?",
                        ":VOLTage:LOW?", ":MODulation:STATe?", ":MODulation:NOISe?", ":OUTPut:LOAD?"})
    want.push_back(std::string(":WGEN2") + q);
  EXPECT_EQ(Sent(), want);
  EXPECT_EQ(Wgen.Function, "NOIS");
  EXPECT_EQ(Wgen.Frequency, 123);  // not asked for noise
  EXPECT_EQ(Wgen.ModType, "FM");   // modulation off: kept
  EXPECT_EQ(Wgen.Amplitude, 2);
  // An amplitude of 2 V around a zero offset reaches from -1 V to 1 V, hence the high level of 1.
  EXPECT_EQ(Wgen.High, 1);
  EXPECT_TRUE(Wgen.Output);
  EXPECT_EQ(Wgen.OutputLoad, "ONEM");
  EXPECT_EQ(ToolState("ID_WG"), 1);
  EXPECT_EQ(ToolState("ID_WGEN2"), 1);

  // A square wave brings in the duty cycle and the period, 1 ms at 1 kHz. Modulation switched on
  // brings in its type, and FSK its rate, which is asked just before the final query.
  Setup({":WGEN2:FUNCtion SQUare", ":WGEN2:FUNCtion:SQUare:DCYCle 30", ":WGEN2:MODulation:STATe 1",
         ":WGEN2:MODulation:TYPE FSK", ":WGEN2:MODulation:FSKey:RATE 50"});
  ReadWgenState(true);
  EXPECT_EQ(Wgen.SquareDutyCycle, 30);
  EXPECT_EQ(Wgen.Period, 1e-3);
  EXPECT_EQ(Wgen.ModType, "FSK");
  EXPECT_EQ(Wgen.FskRate, 50);
  Lines sent = Sent();
  EXPECT_EQ(sent.at(sent.size() - 2), ":WGEN2:MODulation:FSKey:RATE?");
}

TEST_F(ReadBackTest, NoMathOrGeneratorQueriesWithoutTheirRoot) {
  // A model setting outside the two families leaves both roots empty; a
  // query without one would go unanswered and take the link down.
  MathPrefix = "";
  Wgen.Prefix = "";
  WgenOption = true;
  ReadMathState(true);
  ReadWgenState(true);
  EXPECT_EQ(Sent(), Lines{});
  // The full read-back skips its math part but still goes on to the annotation query that follows
  // it.
  ReadScopeState();
  EXPECT_TRUE(Connected);
  EXPECT_TRUE(ui.boxes.empty());
  Lines sent = Sent();
  EXPECT_EQ(sent.back(), ":DISPlay:ANNotation?");
}

// The argument true asks for text, colour and background even while the annotation is off; with
// false, an annotation that is off ends the reading after the switch query.
TEST_F(ReadBackTest, TheAnnotation) {
  Setup({":DISPlay:ANNotation:TEXT \"Probe A\""});
  ReadAnnotationState(false);
  EXPECT_EQ(Sent(), Lines{":DISPlay:ANNotation?"});  // off: nothing more
  EXPECT_EQ(AnnotationText, "");
  ReadAnnotationState(true);
  EXPECT_EQ(AnnotationText, "Probe A");
  EXPECT_EQ(AnnotationColor, "CH1");
  EXPECT_EQ(AnnotationBackground, "OPAQ");
}

}  // namespace

namespace {

// The link fails at the sweep-mode query (the 15th line of the connection):
// the read-back ends at its link check, so nothing later is overwritten with
// the empty answers of a link that is down.
class ReadBackLinkFailsTest : public ReadBackTest {
 protected:
  // The sweep query is the eighth line of a read-back, so seven lines must precede it on the
  // connection. Changing how many commands are sent while connecting moves the point of failure,
  // and this number must follow.
  std::vector<std::string> SimFlags() const override { return {"--drop-after", "15"}; }
};

// The state and tools planted here are the opposite of what empty answers would leave, so a
// read-back that ran on after the failure would show.
TEST_F(ReadBackLinkFailsTest, EndsAtTheLinkCheckWhenTheLinkFailsMidway) {
  NumChannels = 2;
  TriggerNoiseReject = true;
  Channels[1].Inverted = true;
  Channels[1].Displayed = true;
  TimebaseReference = "L";
  auto& bar = frmKeysight::SSActiveToolBars1;
  bar.SetState("ID_TGNR", 1);
  bar.SetState("ID_TRL", 1);
  ReadScopeState();
  EXPECT_FALSE(Connected);
  // Unlike a timeout on the probe, a failing link drops the connection and raises one message box.
  ASSERT_EQ(ui.boxes.size(), 1u);
  const Lines sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":TRIGger:SWEep?");
  EXPECT_TRUE(TriggerNoiseReject);
  EXPECT_TRUE(Channels[1].Inverted);
  EXPECT_TRUE(Channels[1].Displayed);
  EXPECT_EQ(TimebaseReference, "L");
  EXPECT_EQ(bar.State("ID_TGNR"), 1);
  EXPECT_EQ(bar.State("ID_TRL"), 1);
  // The early end must also give the tool bar back.
  EXPECT_FALSE(mainwin::ToolbarBusy);
}

}  // namespace
