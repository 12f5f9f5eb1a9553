// The simulator's SCPI header matching: long and short forms in any case,
// numbered and optional keywords.
#include <gtest/gtest.h>

#include "scopesim/scpi.h"

TEST(ScopeSimHeaders, MatchLongAndShortFormsInAnyCase) {
  struct Case {
    const char* pattern;
    const char* line;
    bool match;
    std::vector<int> suffix;
  };
  // A "#" in the pattern takes the keyword's number into suffix: ":CHAN2" gives {2}, and a keyword
  // without a number gives {1}. Square brackets enclose a keyword that may be left out, and a
  // question mark must stand on both sides or on neither.
  const Case cases[] = {
      {":TRIGger:EDGE:SLOPe", ":Trigger:EDGE:SLOPe POS", true, {}},
      {":TRIGger:EDGE:SLOPe", ":TRIG:EDGE:SLOP NEG", true, {}},
      {":TRIGger:EDGE:SLOPe", "trigger:edge:slope pos", true, {}},
      {":TRIGger:EDGE:SLOPe", ":TRIGG:EDGE:SLOPe POS", false, {}},  // neither form
      {":TRIGger:EDGE:SLOPe?", ":TRIG:EDGE:SLOP?", true, {}},
      {":TRIGger:EDGE:SLOPe?", ":TRIG:EDGE:SLOP POS", false, {}},    // not a query
      {":TIMebase:MODE", ":TIMEBASE:MODE MAIN", true, {}},
      {":DVM:MODE", ":DVM:Mode ACRM", true, {}},
      {":CHANnel#:SCALe", ":CHAN2:SCAL 0.5", true, {2}},
      {":CHANnel#:SCALe", ":channel4:scale 1", true, {4}},
      {":CHANnel#:SCALe", ":CHAN:SCAL 1", true, {1}},
      {":MEASure[:SOURce]?", ":MEAS:SOUR?", true, {}},
      {":MEASure[:SOURce]?", ":MEASURE?", true, {}},
      {"*IDN?", "*idn?", true, {}},
      {"*IDN?", "*IDN", false, {}},
  };
  for (const Case& c : cases) {
    // MatchHeader fills the request's suffix, so each case splits its line anew.
    scopesim::Request r = scopesim::SplitLine(c.line);
    EXPECT_EQ(scopesim::MatchHeader(c.pattern, r), c.match) << c.pattern << " / " << c.line;
    if (c.match) {
      EXPECT_EQ(r.suffix, c.suffix) << c.line;
    }
  }
  // Blanks and the carriage return around the argument go, while the quotes and the blank between
  // them stay.
  scopesim::Request r = scopesim::SplitLine(":DISP:ANN:TEXT  \"a b\"  \r");
  EXPECT_EQ(r.header, ":DISP:ANN:TEXT");
  EXPECT_EQ(r.args, "\"a b\"");
}
