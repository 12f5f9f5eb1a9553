// The simulated oscilloscope as an instrument: its settings table, its
// acquisition and its waveform transfer, over the real socket path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "scopesim/signals.h"
#include "support/scopesim_fixture.h"

using namespace instrument;

namespace {

// Every test here starts with the program connected to the simulator; a failed connection ends
// SetUp with a fatal failure, and the test body is then not run.
class ScopeSimModelTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    Connect();
    ASSERT_TRUE(Connected);
  }
  // The answer to a query; the instrument must not complain about it.
  std::string Ask(const std::string& query) {
    // Instrument errors show up in the status line. It is emptied first so that a message left by
    // an earlier command is not taken for a complaint about this query.
    frmKeysight::lblScreen.SetCaption("");
    std::string a = QueryString(query);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "") << query;
    return a;
  }
  std::string Status() const { return frmKeysight::lblScreen.Caption(); }
};

TEST_F(ScopeSimModelTest, SettersAreStoredAndAnsweredInTheInstrumentsForm) {
  struct Case {
    const char* command;  // empty: the initial value is asked
    const char* query;
    const char* answer;
  };
  // The rows run in order on one instrument and build on each other. Channel 2 is at 5 V per
  // division when its range is asked, so 8 x 5 = 40 V; a time base of 0.0005 s gives a range of 10
  // x 0.0005 = 5 ms. On generator 2, 2000 Hz gives a period of 0.5 ms. Its amplitude 2 puts the
  // high level at 1; moving the low level to -3 keeps that high level, so the offset becomes (1 -
  // 3) / 2 = -1. Moving a row can therefore change the answers of later ones.
  const Case cases[] = {
      {"", ":CHANnel1:SCALe?", "+500E-03"},
      {":CHANnel2:SCALe 200mV", ":CHAN2:SCAL?", "+200E-03"},
      {":chan2:scal 5000mV", ":CHANnel2:SCALe?", "+5.00E+00"},
      {"", ":CHANnel2:RANGe?", "+40.0E+00"},  // eight divisions
      {":CHANnel1:OFFSet 1000mV", ":CHANnel1:OFFSet?", "+1.00E+00"},
      {":CHANnel3:PROBe 10", ":CHANnel3:PROBe?", "+1.00000E+01"},
      {":CHANnel4:COUPling AC", ":CHANnel4:COUPling?", "AC"},
      {":CHANnel4:BWLimit 1", ":CHANnel4:BWLimit?", "1"},
      {":CHANnel3:INV ON", ":CHANnel3:INVert?", "1"},
      {"", ":CHANnel1:DISPlay?", "1"},
      {"", ":CHANnel2:DISPlay?", "0"},
      {":CHANnel2:DISPlay 1", ":CHANnel2:DISPlay?", "1"},
      {"", ":CHANnel3:LABel?", "\"3\""},
      {":CHANnel3:LABel \"ABC\"", ":CHANnel3:LABel?", "\"ABC\""},
      {":TRIGger:EDGE:SOURce CHANnel3", ":TRIGger:EDGE:SOURce?", "CHAN3"},
      {":TRIGger:EDGE:SOURce LINE", ":TRIG:EDGE:SOUR?", "LINE"},
      {":TRIGger:EDGE:SOURce WMOD", ":TRIGger:EDGE:SOURce?", "WMOD"},
      {":TRIGger:EDGE:SOURce EXT", ":TRIGger:EDGE:SOURce?", "EXT"},
      {":Trigger:EDGE:SLOPe EITH", ":TRIGger:EDGE:SLOPe?", "EITH"},
      {":Trigger:EDGE:COUPLing LFR", ":TRIGger:EDGE:COUPLing?", "LFR"},
      {":Trigger:EDGE:REJect HFReject", ":TRIGger:EDGE:REJect?", "HFR"},
      {":TRIG:EDGE:REJ lfr", ":TRIGger:EDGE:REJect?", "LFR"},
      {":TRIGger:EDGE:LEVel -0.25", ":TRIGger:EDGE:LEVel?", "-2.50000E-01"},
      {":TRIGger:SWEep NORMal", ":TRIGger:SWEep?", "NORM"},
      {":TRIGger:NREJect 1", ":TRIGger:NREJect?", "1"},
      {":TRIGger:HOLDoff 4E-08", ":TRIGger:HOLDoff?", "+4.0E-08"},
      {":TIMebase:SCALe .0005", ":TIMebase:SCALe?", "+5.0E-04"},
      {"", ":TIMebase:RANGe?", "+5.0E-03"},
      {":TIMebase:REFerence LEFT", ":TIMebase:REFerence?", "LEFT"},
      {":TIMebase:MODE WIND", ":TIMebase:Mode?", "WIND"},
      {":ACQuire:TYPE AVER", ":ACQuire:TYPE?", "AVER"},
      {":ACQuire:COUNt 64", ":ACQuire:COUNt?", "+64"},
      {"", ":DISPlay:PERSistence?", "MIN"},
      {":Display:PERSistence INF", ":DISPlay:PERSistence?", "INF"},
      {":Display:PERSistence 0.5", ":DISPlay:PERSistence?", "+5.00000E-01"},
      {":DISPlay:LABel 1", ":DISPlay:LABel?", "1"},
      {":DISPlay:ANNotation 1", ":DISPlay:ANNotation?", "1"},
      {":DISPlay:ANNotation:TEXT \"Hello, scope\"", ":DISPlay:ANNotation:TEXT?", "\"Hello, scope\""},
      {":DISPlay:ANNotation:COLor MARKer", ":DISPlay:ANNotation:COLor?", "MARK"},
      {":DISPlay:ANNotation:BACKground INVerted", ":DISPlay:ANNotation:BACKground?", "INV"},
      {"", ":MEASure:SOURce?", "CHAN1,NONE"},
      {":MEASure:SOURce CHAN2,CHAN1", ":MEASure:SOURce?", "CHAN2,CHAN1"},
      {":DVM:ENABle 1", ":DVM:ENABle?", "1"},
      {":DVM:Mode DCRMs", ":DVM:MODE?", "DCRM"},
      {":DVM:SOURce CHANnel2", ":DVM:SOURce?", "CHAN2"},
      {":DVM:ARANge 0", ":DVM:ARANge?", "0"},
      {":FUNC:OPERation FFT", ":FUNCtion1:OPERation?", "FFT"},  // ":FUNC" is function 1
      {":FUNC2:OPERation SUBT", ":FUNC2:OPERation?", "SUBT"},
      {"", ":FUNC1:OPERation?", "FFT"},
      {":FUNC2:FFT:CENTer 500000000", ":FUNC2:FFT:CENTer?", "+5.00000E+08"},
      {":FUNC2:FFT:WINDow BHAR", ":FUNC2:FFT:WINDow?", "BHAR"},
      {":FUNC2:FFT:VTYPe VRMS", ":FUNC2:FFT:VTYPe?", "VRMS"},
      {":FUNC2:SOURce2 CHAN4", ":FUNC2:SOURce2?", "CHAN4"},
      {":FUNC1:SOURce1 MATH2", ":FUNC1:SOURce1?", "MATH2"},
      {":FUNC1:SOURce2 NONE", ":FUNC1:SOURce2?", "NONE"},
      {":WGEN1:FUNCTION SINusoid", ":WGEN1:FUNCtion?", "SIN"},
      {":FUNC:GOFT:SOURce1 CHAN3", ":FUNC:GOFT:SOURce1?", "CHAN3"},
      {":WGEN:FUNCtion SQUare", ":WGEN1:FUNCtion?", "SQU"},
      {":WGEN2:FREQuency 2000", ":WGEN2:PERiod?", "+5.00000E-04"},  // kept together
      {":WGEN2:VOLTage 2", ":WGEN2:VOLTage:HIGH?", "+1.00000E+00"},
      {":WGEN2:VOLTage:LOW -3", ":WGEN2:VOLTage:OFFSet?", "-1.00000E+00"},
      {":WGEN2:MODulation:TYPE FSK", ":WGEN2:MODulation:TYPE?", "FSK"},
      {":WGEN2:OUTPut:LOAD FIFTy", ":WGEN2:OUTPut:LOAD?", "FIFT"},
      {"", ":WGEN1:FREQuency?", "+1.00000E+03"},  // the other generator is untouched
  };
  for (const Case& c : cases) {
    frmKeysight::lblScreen.SetCaption("");
    // Rows without a command only ask, which shows an initial value or the effect of an earlier
    // row.
    if (*c.command) SendCommand(c.command);
    EXPECT_EQ(Status(), "") << c.command;
    EXPECT_EQ(Ask(c.query), c.answer) << c.command << " / " << c.query;
  }
}

TEST_F(ScopeSimModelTest, RefusedValuesAndUnknownNumbersKeepTheSetting) {
  struct Case {
    const char* command;
    const char* error;
    const char* query;
    const char* answer;
  };
  // The error tells which part was refused: -113 a header that is not known, -114 a number in the
  // header that does not exist, -224 a value that the setting does not take. "CHAN5" as a trigger
  // source is a value, so it gives -224, while ":CHANnel5" in the header gives -114.
  const Case cases[] = {
      {":TRIGger:EDGE:SLOPe UP", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:SLOPe?", "POS"},
      {":CHANnel1:SCALe lots", "-224,\"Illegal parameter value\"", ":CHANnel1:SCALe?", "+500E-03"},
      {":CHANnel5:SCALe 1", "-114,\"Header suffix out of range\"", ":CHANnel1:SCALe?", "+500E-03"},
      {":TRIGger:EDGE:SOURce CHAN5", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:SOURce?", "CHAN1"},
      {":WGEN3:OUTPut 1", "-114,\"Header suffix out of range\"", ":WGEN1:OUTPut?", "0"},
      {":CHANnel1:DISP:MORE 1", "-113,\"Undefined header\"", ":CHANnel1:DISPlay?", "1"},
      // Only the short and the long form: anything in between is refused.
      {":Trigger:EDGE:REJect LF", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:REJect?", "OFF"},
      {":Trigger:EDGE:REJect HF", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:REJect?", "OFF"},
      {":Trigger:EDGE:REJect LFRej", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:REJect?", "OFF"},
      {":TRIGger:EDGE:SLOPe POSI", "-224,\"Illegal parameter value\"", ":TRIGger:EDGE:SLOPe?", "POS"},
      {":TRIGG:EDGE:SLOPe NEG", "-113,\"Undefined header\"", ":TRIGger:EDGE:SLOPe?", "POS"},
      {":TRIGger:EDGE:SLO NEG", "-113,\"Undefined header\"", ":TRIGger:EDGE:SLOPe?", "POS"},
      {":TIMebase:SCA .001", "-113,\"Undefined header\"", ":TIMebase:SCALe?", "+1.0E-04"},
  };
  for (const Case& c : cases) {
    SendCommand(c.command);
    // The status has to be read before Ask, which empties it. That also leaves it empty for the
    // next case.
    EXPECT_EQ(Status(), std::string("INST Error: ") + c.error) << c.command;
    EXPECT_EQ(Ask(c.query), c.answer) << c.command;
  }
  // A setting out of the instrument's range is held at its limit and reported.
  SendCommand(":TRIGger:HOLDoff 30");
  EXPECT_EQ(Status(), "INST Error: -222,\"Data out of range\"");
  EXPECT_EQ(Ask(":TRIGger:HOLDoff?"), "+1.0E+01");
  // 1000 V over eight divisions would be 125 V per division; the scale is held at its limit of 50.
  SendCommand(":CHANnel2:RANGe 1000");
  EXPECT_EQ(Status(), "INST Error: -222,\"Data out of range\"");
  EXPECT_EQ(Ask(":CHANnel2:SCALe?"), "+50.0E+00");
  // The default setup brings the initial values back.
  SendCommand(":CHANnel1:SCALe 1");
  // The scale was moved off its initial 500 mV just before, so the preset has something to undo.
  SendCommand(":SYSTem:PRESet");
  EXPECT_EQ(Ask(":CHANnel1:SCALe?"), "+500E-03");
}

TEST_F(ScopeSimModelTest, EveryQueryOfTheReadBackIsAnswered) {
  std::vector<std::string> queries = {
      "*IDN?", ":TRIGger:EDGE:SOURce?", ":TRIGger:HOLDoff?", ":TRIGger:SWEep?", ":TRIGger:NREJect?",
      ":TRIGger:EDGE:SLOPe?", ":TRIGger:EDGE:COUPLing?", ":TRIGger:EDGE:REJect?", ":TRIGger:EDGE:LEVel?",
      ":TIMebase:SCALe?", ":TIMebase:REFerence?", ":TIMebase:Mode?", ":TIMebase:POSition?", ":ACQuire:TYPE?",
      ":ACQuire:COUNt?", ":DISPlay:PERSistence?", ":DISPlay:LABel?", ":MEASure:SOURce?", ":DVM:ENABle?",
      ":DVM:MODE?", ":DVM:ARANge?", ":DVM:SOURce?", ":DVM:CURRent?", ":DVM:FREQuency?", ":DISPlay:ANNotation?",
      ":DISPlay:ANNotation:TEXT?", ":DISPlay:ANNotation:COLor?", ":DISPlay:ANNotation:BACKground?",
      ":ACQuire:SRATe?", ":ACQuire:POINts?", ":AER?", "*ESR?", ":OPERegister:CONDition?"};
  for (int n = 1; n <= 4; ++n)
    for (const char* s : {":INVert?", ":DISPlay?", ":COUPling?", ":PROBe?", ":BWLimit?", ":SCALe?", ":OFFSet?",
                          ":LABel?"})
      queries.push_back(":CHANnel" + std::to_string(n) + s);
  // The prefix without a number is asked as well, since it is a spelling of its own for number 1;
  // the same goes for the generators below.
  for (const char* prefix : {":FUNC", ":FUNC1", ":FUNC2"})
    for (const char* s : {":DISPlay?", ":OPERation?", ":FFT:CENTer?", ":FFT:SPAN?", ":FFT:VTYPe?", ":FFT:WINDow?",
                          ":OFFSet?", ":RANGe?", ":REFerence?", ":SCALe?", ":SOURce1?", ":SOURce2?",
                          ":GOFT:OPERation?", ":GOFT:SOURce1?", ":GOFT:SOURce2?"})
      queries.push_back(std::string(prefix) + s);
  for (const char* prefix : {":WGEN", ":WGEN1", ":WGEN2"})
    for (const char* s :
         {":OUTPut?", ":FUNCtion?", ":FREQuency?", ":PERiod?", ":VOLTage?", ":VOLTage:OFFSet?", ":VOLTage:HIGH?",
          ":VOLTage:LOW?", ":FUNCtion:SQUare:DCYCle?", ":FUNCtion:RAMP:SYMMetry?", ":FUNCtion:PULSe:WIDTh?",
          ":MODulation:STATe?", ":MODulation:NOISe?", ":MODulation:TYPE?", ":MODulation:FUNCtion?",
          ":MODulation:AM:DEPTh?", ":MODulation:AM:FREQuency?", ":MODulation:FUNCtion:RAMP:SYMMetry?",
          ":MODulation:FM:DEViation?", ":MODulation:FM:FREQuency?", ":MODulation:FSKey:FREQuency?",
          ":MODulation:FSKey:RATE?", ":OUTPut:LOAD?"})
      queries.push_back(std::string(prefix) + s);
  // Only the presence of an answer is checked here, not its value; Ask adds the check that no
  // error was reported.
  for (const auto& q : queries) EXPECT_NE(Ask(q), "") << q;
}

TEST_F(ScopeSimModelTest, VoltmeterReadsItsSourceOrNoValidReading) {
  EXPECT_EQ(Ask(":DVM:CURRent?"), "+9.90000E+37");  // off: no valid reading
  EXPECT_EQ(Ask(":DVM:FREQuency?"), "+9.90000E+37");
  SendCommand(":DVM:ENABle 1");
  // Channel 2 is not switched on for this: the voltmeter reads its own source setting, whatever
  // the display shows.
  SendCommand(":DVM:SOURce CHANnel2");
  SendCommand(":DVM:Mode ACRMs");
  EXPECT_NEAR(std::stod(Ask(":DVM:CURRent?")), 0.8, 1e-3);  // the square's RMS
  EXPECT_EQ(Ask(":DVM:FREQuency?"), "+2.00000E+03");
}

TEST_F(ScopeSimModelTest, SampleRateAndPointsFollowTheTimeBase) {
  struct Case {
    const char* scale;
    const char* rate;
    const char* points;
  };
  // The points are the rate times ten divisions, and the rate steps down to keep them within
  // 1,000,000. At 0.0001 s the screen spans 1 ms, and 1 ms x 1E9 gives 1,000,000. At 0.0003 s it
  // spans 3 ms: 2E8 gives 600,000, where 5E8 would already give 1,500,000.
  const Case cases[] = {
      {"5E-08", "+2.00000E+09", "+1000"},  // the fastest rate
      {".0001", "+1.00000E+09", "+1000000"},
      {".001", "+1.00000E+08", "+1000000"},
      {".0003", "+2.00000E+08", "+600000"},
      {".2", "+5.00000E+05", "+1000000"},
  };
  for (const Case& c : cases) {
    SendCommand(std::string(":TIMebase:SCALe ") + c.scale);
    EXPECT_EQ(Ask(":ACQuire:SRATe?"), c.rate) << c.scale;
    EXPECT_EQ(Ask(":ACQuire:POINts?"), c.points) << c.scale;
  }
  // NORMal mode offers at most the screen record, RAW the whole acquisition.
  EXPECT_EQ(Ask(":WAVeform:POINts? MAX"), "+62500");
  SendCommand(":WAVeform:POINts:MODE RAW");
  EXPECT_EQ(Ask(":WAVeform:POINts? MAX"), "+1000000");
  // The simulator's own commands override what the time base would give: the last case left 0.2 s
  // per division with 1,000,000 points. The forced length also limits what the waveform transfer
  // offers.
  SendCommand(":SIMulator:ACQuire:POINts 1000");
  EXPECT_EQ(Ask(":ACQuire:POINts?"), "+1000");
  EXPECT_EQ(Ask(":WAVeform:POINts? MAX"), "+1000");
  SendCommand(":SIMulator:ACQuire:SRATe 1E6");
  EXPECT_EQ(Ask(":ACQuire:SRATe?"), "+1.00000E+06");
}

// Decodes the last block with the preamble's scaling.
struct Record {
  // Times and volts run in parallel, one entry per sample; both stay empty when the preamble is
  // not complete.
  std::vector<double> t, v;
  double yIncrement = 0;
};
// The source is chosen first because the preamble and the data both refer to it. The preamble
// comes before the block, as its fields are needed to turn the codes into seconds and volts.
Record Download(int ch) {
  SendCommand(":WAVeform:SOURce CHANnel" + std::to_string(ch));
  Record r;
  if (QueryNumbers(":WAVeform:PREamble?") != 10) return r;
  std::array<double, 10> p;
  // Preamble is shared and refilled by queries; the copy keeps the scaling that belongs to this
  // block.
  std::copy(Preamble.begin(), Preamble.begin() + 10, p.begin());
  int32_t n = QueryBlock(":WAVeform:DATA?");
  r.yIncrement = p[7];
  for (int32_t i = 0; i < n; ++i) {
    // Field 4 is the time step and field 5 the time of the first sample. With 2E-07 and -5E-04,
    // sample 0 lies at -500 us and sample 2500 at 0.
    r.t.push_back(i * p[4] + p[5]);
    // Fields 7, 8 and 9 are the volts per code, the origin and the reference code. With 0.009375,
    // 0.1 and 128, code 128 gives 0.1 V and code 0 gives -1.1 V.
    r.v.push_back((ByteBuffer[static_cast<size_t>(i)] - p[9]) * p[7] + p[8]);
  }
  // A block shorter or longer than the preamble announced fails here; the record is still
  // returned, so the caller's own checks run too.
  EXPECT_EQ(n, static_cast<int32_t>(p[2]));
  return r;
}

TEST_F(ScopeSimModelTest, PreambleAndCodesFollowEachChannelsScaleAndOffset) {
  // All four are switched on before digitizing, since each is downloaded below and channel 2, for
  // one, starts switched off.
  for (int ch = 1; ch <= 4; ++ch) SendCommand(":CHANnel" + std::to_string(ch) + ":DISPlay 1");
  SendCommand(":CHANnel1:SCALe .3");
  SendCommand(":CHANnel1:OFFSet .1");
  SendCommand(":CHANnel3:SCALe 50mV");  // the two tones clip at the top and bottom codes
  SendCommand(":WAVeform:POINts:MODE RAW");
  SendCommand(":WAVeform:POINts 5000");
  SendCommand(":DIGitize");
  EXPECT_EQ(Ask(":OPERegister:CONDition?"), "+0");  // stopped after digitizing

  SendCommand(":WAVeform:SOURce CHANnel1");
  // The fields follow from the settings above: the initial 100 us per division spans 1 ms, so 5000
  // points lie 200 ns apart and begin at -500 us. Eight divisions of 0.3 V over 256 codes make
  // 0.009375 V per code, and the offset of 0.1 V belongs to the reference code 128.
  EXPECT_EQ(QueryString(":WAVeform:PREamble?"),
            "+0,+0,+5000,+1,+2.00000000E-07,-5.00000000E-04,+0,+9.37500000E-03,+1.00000000E-01,+128");
  for (int ch = 1; ch <= 4; ++ch) {
    Record r = Download(ch);
    ASSERT_EQ(r.v.size(), 5000u) << ch;
    // Each signal states how far its noise may reach, which widens the tolerance for the samples
    // below.
    const double bound = scopesim::Signal(ch).noiseBound;
    size_t clipped = 0;
    for (size_t i = 0; i < r.v.size(); ++i) {
      double want = scopesim::SignalVolts(ch, r.t[i]);
      // Codes run from 0 to 255 around 128, so the top lies 127 steps above the offset and the
      // bottom 128 below it. Channel 1, the one with an offset, reaches from -1.1 V to about 1.29
      // V.
      double top = 127 * r.yIncrement + (ch == 1 ? .1 : 0), bottom = -128 * r.yIncrement + (ch == 1 ? .1 : 0);
      if (want > top || want < bottom) {
        ++clipped;
        EXPECT_NEAR(r.v[i], want > top ? top : bottom, r.yIncrement) << ch << " at " << i;
      } else {
        // A sample may be off by half a step from rounding to a code, plus the noise; the last
        // term covers floating-point error.
        EXPECT_NEAR(r.v[i], want, r.yIncrement / 2 + bound + 1e-12) << ch << " at " << i;
      }
    }
    // This works both ways: channel 3 has to clip, or the branch above was not exercised, and the
    // other channels must not.
    EXPECT_EQ(clipped > 0, ch == 3) << ch;
  }
}

TEST_F(ScopeSimModelTest, EveryDigitizeBringsFreshNoise) {
  SendCommand(":CHANnel4:DISPlay 1");
  SendCommand(":WAVeform:POINts 1000");
  SendCommand(":DIGitize");
  Record a = Download(4), again = Download(4);
  // Exact comparison of doubles is fine here, as equal codes go through the same arithmetic.
  EXPECT_EQ(a.v, again.v);  // stopped: the same record
  SendCommand(":DIGitize CHANnel4");
  Record b = Download(4);
  // The loop below indexes both records by the length of the first, so different sizes must stop
  // the test.
  ASSERT_EQ(a.v.size(), b.v.size());
  size_t differ = 0;
  for (size_t i = 0; i < a.v.size(); ++i) differ += a.v[i] != b.v[i];
  // Fresh noise can still round to the same code, so more than half of the samples have to differ,
  // not all of them.
  EXPECT_GT(differ, a.v.size() / 2);
  // Digitizing one channel leaves the others without a record.
  SendCommand(":WAVeform:SOURce CHANnel1");
  EXPECT_EQ(Ask(":WAVeform:POINts? MAX"), "+0");
  // Reading a channel without a record gives an empty block, and the instrument also reports an
  // error.
  EXPECT_EQ(QueryBlock(":WAVeform:DATA?"), 0);
  EXPECT_EQ(Status(), "INST Error: -222,\"Data out of range\"");
  // Running, every read is a fresh acquisition.
  SendCommand(":RUN");
  Record c = Download(4), d = Download(4);
  EXPECT_NE(c.v, d.v);
  // A single acquisition that has ended holds one fresh record of every
  // displayed channel.
  SendCommand(":SIMulator:SINGle 0");
  SendCommand(":SINGle");
  // Two equal downloads show that the acquisition has stopped; the difference from the last
  // running one shows that it is a new record.
  Record e = Download(4), f = Download(4);
  EXPECT_EQ(e.v, f.v);
  EXPECT_NE(e.v, d.v);
  SendCommand(":WAVeform:SOURce CHANnel1");
  // Channel 1 has a record again, unlike after digitizing channel 4 alone. MAX tells what could be
  // sent, so the 1000 points requested earlier do not lower it.
  EXPECT_EQ(Ask(":WAVeform:POINts? MAX"), "+62500");
}

TEST_F(ScopeSimModelTest, TestsCanPutAnswersInPlaceOfTheInstruments) {
  // The answer is set under the long form of the header and asked for by the short one, so it is
  // found by meaning and not by spelling.
  SendCommand(":SIMulator:ANSWer :TRIGger:EDGE:SOURce? WMODX");
  EXPECT_EQ(Ask(":TRIG:EDGE:SOUR?"), "WMODX");
  // With no text after the header the answer is empty, which Ask accepts as long as no error is
  // reported.
  SendCommand(":SIMulator:ANSWer :TRIGger:EDGE:SOURce?");
  EXPECT_EQ(Ask(":TRIGger:EDGE:SOURce?"), "");
  // "#10" is a complete block header: one length digit, and that digit is 0.
  SendCommand(":SIMulator:ANSWer :WAVeform:DATA? #10");
  EXPECT_EQ(QueryBlock(":WAVeform:DATA?"), 0);
  SendCommand(":SIMulator:ANSWer:CLEar");
  // The real setting was not touched by the replaced answers and shows again once they are
  // cleared.
  EXPECT_EQ(Ask(":TRIGger:EDGE:SOURce?"), "CHAN1");
}

// "*ESR?" carries the class bit of every error queued since it was last
// read beside the user-request bit, and reading clears it.
TEST_F(ScopeSimModelTest, EventStatusCarriesTheErrorBits) {
  struct Case {
    std::vector<std::string> commands;
    const char* esr;
  };
  // The bits add up: 32 for a command error, 16 for an execution error, which includes a clamped
  // value, and 64 for the user request. An unknown header with a bad slope thus gives 32 + 16 =
  // 48, and the key press with an unknown header 64 + 32 = 96.
  const Case cases[] = {
      {{}, "+0"},
      {{":NO:SUCH 1"}, "+32"},                            // command error
      {{":TRIGger:EDGE:SLOPe UP"}, "+16"},                // execution error
      {{":TRIGger:HOLDoff 99"}, "+16"},                   // out of range, clamped
      {{":NO:SUCH", ":TRIGger:EDGE:SLOPe UP"}, "+48"},
      {{":SIMulator:KEY", ":NO:SUCH"}, "+96"},            // beside the user request
  };
  for (const Case& c : cases) {
    for (const auto& l : c.commands) SendCommand(l);
    EXPECT_EQ(QueryString("*ESR?"), c.esr) << (c.commands.empty() ? "" : c.commands[0]);
    // The second read proves the clearing, and it lets the next case start from 0.
    EXPECT_EQ(QueryString("*ESR?"), "+0");
  }
}

TEST_F(ScopeSimModelTest, SingleLeavesTheSweepInNormal) {
  // The sweep has to start in AUTO, or the change to NORM made by the single acquisition would not
  // show.
  EXPECT_EQ(Ask(":TRIGger:SWEep?"), "AUTO");
  SendCommand(":SINGle");
  EXPECT_EQ(Ask(":TRIGger:SWEep?"), "NORM");
}

// The instrument sends only counts of its own list, the largest not above
// the request, and the preamble says what the block holds.
TEST_F(ScopeSimModelTest, PointRequestsSnapToTheInstrumentsCounts) {
  // RAW is needed for the largest request: in NORMal mode the offer ends at 62,500 points, far
  // below 500,000.
  SendCommand(":WAVeform:POINts:MODE RAW");
  SendCommand(":DIGitize");
  // 4096 falls between two listed counts and gives the lower one, 2000. The request for 99 goes
  // the other way: it is raised to 100.
  const std::pair<const char*, size_t> cases[] = {
      {"524288", 500000}, {"1000", 1000}, {"4096", 2000}, {"256", 250}, {"99", 100}, {"1200", 1000}};
  for (const auto& [asked, sent] : cases) {
    SendCommand(std::string(":WAVEFORM:POINTS ") + asked);
    EXPECT_EQ(Ask(":WAVeform:POINts?"), "+" + std::to_string(sent)) << asked;
    // Ten fields must have arrived before one is read, or Preamble could still hold the values of
    // the case before.
    ASSERT_GE(QueryNumbers(":WAVeform:PREamble?"), 10) << asked;
    EXPECT_EQ(Preamble[2], static_cast<double>(sent)) << asked;
    EXPECT_EQ(QueryBlock(":WAVeform:DATA?"), static_cast<int32_t>(sent)) << asked;
  }
}

// Blocks always come with the "#8" header; the screen image as the 8-bit or
// the 24-bit bitmap asked for.
TEST_F(ScopeSimModelTest, BlocksHaveEightDigitHeadersAndImagesTheirDepth) {
  // The raw bytes are wanted here, header included, so the program's own link is closed and
  // RawQuery talks to the port itself.
  CloseInstrument();
  const std::string wave = RawQuery(sim->Port(), ":WAVeform:DATA?");
  EXPECT_EQ(wave.substr(0, 10), "#800001000");
  // Ten characters of header, 1000 data bytes and the closing line feed make 1011.
  EXPECT_EQ(wave.size(), 10u + 1000 + 1);
  struct Case {
    const char* query;
    int bits;
  };
  // The depth follows the format word: the BMP8 forms give 8 bits, plain BMP and a query without
  // parameters 24.
  for (const Case& c : {Case{":DISPlay:DATA? BMP8bit, COLor", 8}, Case{":DISP:DATA? BMP,COL", 24},
                        Case{":DISPlay:DATA? BMP8,GRAY", 8}, Case{":DISPlay:DATA?", 24}}) {
    const std::string raw = RawQuery(sim->Port(), c.query);
    // 54 bytes are the two headers at the start of a bitmap, 14 and 40 long; the checks below
    // index into them.
    ASSERT_GT(raw.size(), 10u + 54) << c.query;
    ASSERT_EQ(raw.substr(0, 2), "#8") << c.query;
    const size_t length = std::stoul(raw.substr(2, 8));
    ASSERT_EQ(raw.size(), 10 + length + 1) << c.query;
    const std::string bmp = raw.substr(10, length);
    EXPECT_EQ(bmp.substr(0, 2), "BM") << c.query;
    // Byte 28 of a bitmap is the low byte of its bits per pixel.
    EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(bmp[28])), c.bits) << c.query;
    // Bitmap rows are padded to a multiple of four bytes; 800 pixels take 800 or 2400 bytes, so no
    // padding is added at this width.
    const size_t stride = (800u * static_cast<size_t>(c.bits / 8) + 3) & ~size_t{3};
    // An 8-bit image also carries a palette of 256 entries of four bytes. That makes 54 + 1024 +
    // 800 x 480 = 385,078 bytes, against 54 + 2400 x 480 = 1,152,054 for 24 bits.
    EXPECT_EQ(length, 54 + (c.bits == 8 ? 1024 : 0) + stride * 480) << c.query;
  }
}

// Several program message units on one line, as typed in the command line:
// a unit without a leading colon continues in the branch of the one before.
TEST_F(ScopeSimModelTest, UnitsOfOneLineRunInTurn) {
  SendCommand(":TRIGger:EDGE:LEVel 0.5;:DISPlay:LABel 1");
  // LEVel has no leading colon, so it is taken as :TRIGger:EDGE:LEVel and replaces the 0.5 set one
  // line earlier.
  SendCommand(":TRIGger:EDGE:SLOPe NEG;LEVel -0.25");
  // The semicolon inside the quotes belongs to the label and does not end the unit.
  SendCommand(":CHANnel2:LABel \"A;B\";:CHANnel2:DISPlay 1");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Ask(":DISPlay:LABel?"), "1");
  EXPECT_EQ(Ask(":TRIGger:EDGE:SLOPe?;LEVel?"), "NEG;-2.50000E-01");
  // The answers of one line come back as one text joined by semicolons, in the order asked; a
  // common command such as *OPC? may stand between the others.
  EXPECT_EQ(Ask(":CHANnel2:LABel?;*OPC?;:CHANnel2:DISPlay?"), "\"A;B\";1;1");
}

}  // namespace
