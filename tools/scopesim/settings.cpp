/*
 * Turns one table of settings into a set command and a query command per row, and adds a few
 * commands computed from those settings. A set command checks the header's numbers, has Accept
 * turn the argument into its answer text, stores that text under the key from Key, and lets Follow
 * update the settings tied to it. The store in SimState holds just what has been set; a missing
 * entry reads as the row's initial text, so erasing entries is how a reset works. Inside this flow
 * an empty string means refused, so an accepted value must not be empty.
 */
#include "settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace scopesim {
namespace {

// The form selects how Accept reads an argument and what it stores. Whole rounds to an integer,
// Persistence takes two keywords or a number, and Sources takes one or two choices separated by a
// comma.
enum class Form { Number, Whole, Flag, Word, Quoted, Persistence, Sources };

// One row of the table. The command handlers keep the address of their row, so rows must live as
// long as the commands do and must not move.
struct Setting {
  const char* path;
  Form form;
  // Initial stored answer; "a|b|c|d" gives one per number of the first
  // numbered keyword, "#" stands for that number.
  const char* initial;
  // Keywords for Word and Sources: "POSitive|NEGative"; "LFReject=LF" also
  // takes LF for LFReject.
  const char* choices = "";
  // Limits for the numeric forms, Persistence included. Values outside are held at the nearer
  // limit; the keyword, flag and text forms ignore them.
  double lo = -1e300;
  double hi = 1e300;
};

// Stands for no practical limit, yet stays finite: a value that overflows to infinity when its
// multiplier is applied is held here instead of being stored as infinity.
constexpr double kBig = 1e300;

// Channel, function, source and generator numbers the instrument has.
int SuffixLimit(const std::string& word) {
  // Words are compared in the exact spelling of the table, without their '#'. A new numbered
  // keyword needs a line here, or it falls through to the last return and is practically
  // unlimited.
  if (word == "CHANnel") return 4;
  if (word == "WGEN") return 2;
  if (word == "FUNCtion") return 4;
  if (word == "SOURce") return 2;
  if (word == "DIGital") return 15;
  if (word == "WMEMory") return 2;
  if (word == "MATH") return 4;
  if (word == "BUS") return 2;
  return 1000000;
}

// FindSetting takes the first row that matches. Initial texts are answered as they stand, without
// passing through Accept, so they must already be in the answer form. Initial values of tied
// settings must agree too, because Follow runs only after a set command: 0.5 V amplitude at offset
// 0 goes with levels of +0.25 V and -0.25 V, and 1 kHz with 1 ms.
const Setting kSettings[] = {
    // Channels.
    {":CHANnel#:DISPlay", Form::Flag, "1|0|0|0"},
    {":CHANnel#:INVert", Form::Flag, "0"},
    {":CHANnel#:COUPling", Form::Word, "DC", "AC|DC"},
    {":CHANnel#:PROBe", Form::Number, "+1.00000000E+00", "", 0.001, 10000},
    {":CHANnel#:BWLimit", Form::Flag, "0"},
    {":CHANnel#:SCALe", Form::Number, "+5.00000000E-01", "", 0.001, 50},
    {":CHANnel#:OFFSet", Form::Number, "+0.00000000E+00", "", -400, 400},
    {":CHANnel#:LABel", Form::Quoted, "\"#\""},
    {":CHANnel#:UNITs", Form::Word, "VOLT", "VOLT|AMPere"},
    // Trigger.
    {":TRIGger:MODE", Form::Word, "EDGE", "EDGE|GLITch|PATTern|TV"},
    {":TRIGger:EDGE:SOURce", Form::Word, "CHAN1",
     "CHANnel#|DIGital#|EXTernal|LINE|WGEN|WGEN1|WGEN2|WMODulation"},
    {":TRIGger:EDGE:SLOPe", Form::Word, "POS", "POSitive|NEGative|EITHer|ALTernate"},
    {":TRIGger:EDGE:COUPling", Form::Word, "DC", "AC|DC|LFReject"},
    {":TRIGger:EDGE:REJect", Form::Word, "OFF", "OFF|LFReject=LF|HFReject=HF"},
    {":TRIGger:EDGE:LEVel", Form::Number, "+0.00000000E+00", "", -kBig, kBig},
    {":TRIGger:SWEep", Form::Word, "AUTO", "AUTO|NORMal"},
    {":TRIGger:NREJect", Form::Flag, "0"},
    {":TRIGger:HFReject", Form::Flag, "0"},
    {":TRIGger:HOLDoff", Form::Number, "+4.00000000E-08", "", 40e-9, 10},
    // Time base.
    {":TIMebase:SCALe", Form::Number, "+1.00000000E-04", "", 1e-9, 50},
    {":TIMebase:POSition", Form::Number, "+0.00000000E+00", "", -500, 500},
    {":TIMebase:REFerence", Form::Word, "CENT", "LEFT|CENTer|RIGHt"},
    {":TIMebase:MODE", Form::Word, "MAIN", "MAIN|WINDow|XY|ROLL"},
    // Acquisition.
    {":ACQuire:TYPE", Form::Word, "NORM", "NORMal|AVERage|HRESolution|PEAK"},
    {":ACQuire:COUNt", Form::Whole, "+8", "", 2, 65536},
    // Display and annotation.
    {":DISPlay:PERSistence", Form::Persistence, "MIN", "", 0.1, 60},
    {":DISPlay:LABel", Form::Flag, "0"},
    {":DISPlay:ANNotation", Form::Flag, "0"},
    {":DISPlay:ANNotation:TEXT", Form::Quoted, "\"\""},
    {":DISPlay:ANNotation:COLor", Form::Word, "CH1", "CH1|CH2|CH3|CH4|DIGital|MATH|REF|MARKer|WHITe|RED"},
    {":DISPlay:ANNotation:BACKground", Form::Word, "OPAQ", "OPAQue|INVerted|TRANsparent"},
    // Measurements.
    {":MEASure:SOURce", Form::Sources, "CHAN1,NONE", "CHANnel#|EXTernal|FUNCtion#|MATH|WMEMory#"},
    // Voltmeter.
    {":DVM:ENABle", Form::Flag, "0"},
    {":DVM:MODE", Form::Word, "DC", "ACRMs|DC|DCRMs|FREQuency"},
    {":DVM:ARANge", Form::Flag, "1"},
    {":DVM:SOURce", Form::Word, "CHAN1", "CHANnel#"},
    // Math functions (":FUNCtion" is ":FUNCtion1").
    {":FUNCtion#:DISPlay", Form::Flag, "0"},
    {":FUNCtion#:OPERation", Form::Word, "ADD",
     "ADD|SUBTract|MULTiply|DIVide|FFT|INTegrate|DIFF|SQRT|ABSolute|GOFT"},
    {":FUNCtion#:FFT:CENTer", Form::Number, "+2.50000000E+08", "", 0, 1e10},
    {":FUNCtion#:FFT:SPAN", Form::Number, "+5.00000000E+08", "", 1, 1e10},
    {":FUNCtion#:FFT:VTYPe", Form::Word, "DEC", "DECibel|VRMS"},
    {":FUNCtion#:FFT:WINDow", Form::Word, "HANN", "RECTangular|HANNing|FLATtop|BHARris"},
    {":FUNCtion#:OFFSet", Form::Number, "+0.00000000E+00", "", -kBig, kBig},
    {":FUNCtion#:RANGe", Form::Number, "+8.00000000E+00", "", 1e-12, kBig},
    {":FUNCtion#:REFerence", Form::Number, "+0.00000000E+00", "", -kBig, kBig},
    {":FUNCtion#:SCALe", Form::Number, "+1.00000000E+00", "", 1e-12, kBig},
    {":FUNCtion#:SOURce#", Form::Word, "CHAN1", "CHANnel#|FUNCtion#|MATH#|BUS#|GOFT|NONE"},
    {":FUNCtion#:GOFT:OPERation", Form::Word, "ADD", "ADD|SUBTract|MULTiply|DIVide"},
    {":FUNCtion#:GOFT:SOURce#", Form::Word, "CHAN1", "CHANnel#"},
    // Waveform generator (":WGEN" is ":WGEN1").
    {":WGEN#:OUTPut", Form::Flag, "0"},
    {":WGEN#:OUTPut:LOAD", Form::Word, "ONEM", "ONEMeg|FIFTy"},
    {":WGEN#:FUNCtion", Form::Word, "SIN",
     "SINusoid|SQUare|RAMP|PULSe|NOISe|DC|SINC|EXPRise|EXPFall|CARDiac|GAUSsian|ARBitrary"},
    {":WGEN#:FREQuency", Form::Number, "+1.00000000E+03", "", 0.1, 20e6},
    {":WGEN#:PERiod", Form::Number, "+1.00000000E-03", "", 50e-9, 10},
    {":WGEN#:VOLTage", Form::Number, "+5.00000000E-01", "", 0.01, 10},
    {":WGEN#:VOLTage:OFFSet", Form::Number, "+0.00000000E+00", "", -5, 5},
    {":WGEN#:VOLTage:HIGH", Form::Number, "+2.50000000E-01", "", -5, 5},
    {":WGEN#:VOLTage:LOW", Form::Number, "-2.50000000E-01", "", -5, 5},
    {":WGEN#:FUNCtion:SQUare:DCYCle", Form::Whole, "+50", "", 20, 80},
    {":WGEN#:FUNCtion:RAMP:SYMMetry", Form::Whole, "+100", "", 0, 100},
    {":WGEN#:FUNCtion:PULSe:WIDTh", Form::Number, "+5.00000000E-04", "", 20e-9, 10},
    {":WGEN#:MODulation:STATe", Form::Flag, "0"},
    {":WGEN#:MODulation:NOISe", Form::Whole, "+0", "", 0, 100},
    {":WGEN#:MODulation:TYPE", Form::Word, "AM", "AM|FM|FSKey=FSK"},
    {":WGEN#:MODulation:FUNCtion", Form::Word, "SIN", "SINusoid|SQUare|RAMP"},
    {":WGEN#:MODulation:FUNCtion:RAMP:SYMMetry", Form::Whole, "+100", "", 0, 100},
    {":WGEN#:MODulation:AM:DEPTh", Form::Whole, "+100", "", 0, 100},
    {":WGEN#:MODulation:AM:FREQuency", Form::Number, "+1.00000000E+02", "", 1, 20e3},
    {":WGEN#:MODulation:FM:DEViation", Form::Number, "+1.00000000E+03", "", 1, 10e6},
    {":WGEN#:MODulation:FM:FREQuency", Form::Number, "+1.00000000E+02", "", 1, 20e3},
    {":WGEN#:MODulation:FSKey:FREQuency", Form::Number, "+1.00000000E+02", "", 0.1, 20e6},
    {":WGEN#:MODulation:FSKey:RATE", Form::Number, "+1.00000000E+02", "", 1, 20e3},
    // Waveform transfer (the point count is kept with the waveform itself).
    {":WAVeform:SOURce", Form::Word, "CHAN1", "CHANnel#|FUNCtion#|MATH|WMEMory#"},
    {":WAVeform:POINts:MODE", Form::Word, "NORM", "NORMal|MAXimum|RAW"},
    {":WAVeform:FORMat", Form::Word, "BYTE", "BYTE|WORD|ASCii"},
    {":WAVeform:UNSigned", Form::Flag, "1"},
};

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values, which bytes above 127
  // can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty fields are kept and the last field is added even when empty, so the result has at least
// one element. Callers rely on that when they take names[0] or each.back().
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The numbered keywords of a path, in order ("CHANnel", "SOURce").
std::vector<std::string> NumberedWords(const std::string& path) {
  std::vector<std::string> out;
  // Paths start with a colon, so the first field is empty and has to be skipped before back() is
  // called.
  for (const std::string& w : Split(path, ':'))
    if (!w.empty() && w.back() == '#') out.push_back(w.substr(0, w.size() - 1));
  return out;
}

// The store's key: the path with the numbers filled in.
std::string Key(const std::string& path, const std::vector<int>& suffix) {
  // The key keeps the table's spelling whatever the client typed: ":chan2:scal 1" is stored under
  // ":CHANnel2:SCALe". Code that writes to the store directly must use that same spelling, or the
  // value will not be found.
  std::string key;
  size_t k = 0;
  for (char c : path) {
    if (c == '#') {
      // A number that is absent counts as 1, so a path without its suffix and the same path with 1
      // share an entry.
      key += std::to_string(k < suffix.size() ? suffix[k] : 1);
      ++k;
    } else {
      key += c;
    }
  }
  return key;
}

// Picks the initial text by the first number of the header. "1|0|0|0" gives "1" for channel 1 and
// "0" for channel 3, a text without bars serves all numbers, and a label of "#" in quotes becomes
// "2" in quotes for channel 2.
std::string Initial(const Setting& st, const std::vector<int>& suffix) {
  std::string init = st.initial;
  if (init.find('|') != std::string::npos) {
    std::vector<std::string> each = Split(init, '|');
    size_t n = suffix.empty() ? 1 : static_cast<size_t>(suffix[0]);
    // A number past the end of the list takes its last entry.
    init = (n >= 1 && n <= each.size()) ? each[n - 1] : each.back();
  }
  size_t hash = init.find('#');
  if (hash != std::string::npos) init.replace(hash, 1, std::to_string(suffix.empty() ? 1 : suffix[0]));
  return init;
}

// A keyword argument against one choice ("CHANnel#", "LFReject=LF"): the
// short form answered, or empty when it does not fit.
std::string MatchChoice(const std::string& choice, const std::string& given) {
  // The first name is the keyword itself; names after '=' are further spellings that lead to the
  // same answer.
  std::vector<std::string> names = Split(choice, '=');
  std::string word = names[0];
  bool numbered = !word.empty() && word.back() == '#';
  if (numbered) word.pop_back();
  std::string longForm = Upper(word), shortForm;
  for (char c : word)
    if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) shortForm += c;
  std::string g = Upper(given);
  std::string number;
  if (numbered) {
    // Digits are taken off the end of the given word, so "chan2" is compared as "CHAN" with the
    // number "2" kept aside.
    size_t d = g.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(g[d - 1]))) --d;
    number = g.substr(d);
    g.resize(d);
    // The length is checked before the conversion, which keeps atoi within the range of int.
    if (number.size() > 3) return "";
    if (number.empty()) number = "1";
    int n = std::atoi(number.c_str());
    // Digital channels count from 0, the other numbered choices from 1.
    if (n < 1 && word != "DIGital") return "";
    if (n > SuffixLimit(word)) return "";
    // Written back from the integer, so leading zeros vanish and "CHAN02" is answered as "CHAN2".
    number = std::to_string(n);
  }
  bool fits = g == longForm || g == shortForm;
  for (size_t i = 1; i < names.size() && !fits; ++i) fits = g == Upper(names[i]);
  // Whichever spelling was given, the answer is the short form of the first name: "LF" for
  // "LFReject=LF" gives "LFR".
  return fits ? shortForm + number : "";
}

std::string MatchChoices(const std::string& choices, const std::string& given) {
  for (const std::string& c : Split(choices, '|')) {
    std::string m = MatchChoice(c, given);
    if (!m.empty()) return m;
  }
  return "";
}

void Refuse(SimState& s) { QueueError(s, -224, "Illegal parameter value"); }

// The stored form of a value given to a setting, or empty when refused.
std::string Accept(const Setting& st, const std::string& given) {
  std::string a = Trim(given);
  double v = 0;
  switch (st.form) {
    case Form::Number:
      if (!ParseScpiNumber(a, v)) return "";
      // Out-of-range numbers are held at a limit, not refused: a probe factor of 20000 is stored
      // as 10000.
      return Nr3(std::fmin(st.hi, std::fmax(st.lo, v)));
    case Form::Whole:
      if (!ParseScpiNumber(a, v)) return "";
      // The limits are applied before rounding, so llround gets a value that fits: a count of 1e30
      // becomes 65536, and 2.5 becomes 3.
      return Nr1(std::llround(std::fmin(st.hi, std::fmax(st.lo, v))));
    case Form::Flag: {
      std::string u = Upper(a);
      if (u == "ON") return "1";
      if (u == "OFF") return "0";
      if (!ParseScpiNumber(a, v)) return "";
      // Numbers are rounded first, so 0.4 turns a flag off and 0.5 turns it on.
      return std::lround(v) != 0 ? "1" : "0";
    }
    case Form::Word:
      return MatchChoices(st.choices, a);
    case Form::Quoted: {
      // Either kind of quote is taken if both ends agree, and bare text passes as well. The size
      // test keeps a lone quote from counting as both ends; it goes to the refusal below.
      if (a.size() >= 2 && (a.front() == '"' || a.front() == '\'') && a.back() == a.front())
        a = a.substr(1, a.size() - 2);
      else if (!a.empty() && (a.front() == '"' || a.front() == '\''))
        return "";  // an unterminated string
      if (a.size() > 254) a.resize(254);
      // The quotes are part of the stored text, so an empty string is kept as two quote characters
      // and is not mistaken for a refusal.
      return "\"" + a + "\"";
    }
    case Form::Persistence: {
      // Keywords are tried before the number, and an answer of "MIN" or "INF" is stored as a word.
      std::string m = MatchChoices("MINimum|INFinite", a);
      if (!m.empty()) return m;
      if (!ParseScpiNumber(a, v)) return "";
      return Nr3(std::fmin(st.hi, std::fmax(st.lo, v)));
    }
    case Form::Sources: {
      std::vector<std::string> parts = Split(a, ',');
      if (parts.size() > 2) return "";
      std::string out;
      for (const std::string& p : parts) {
        std::string m = MatchChoices(st.choices, Trim(p));
        if (m.empty()) return "";
        out += (out.empty() ? "" : ",") + m;
      }
      // A single source is filled up to a pair, in line with the initial text: "chan2" is stored
      // as "CHAN2,NONE".
      return parts.size() == 1 ? out + ",NONE" : out;
    }
  }
  return "";
}

// Looks up the row for a concrete path through the same matching that serves received headers, so
// short forms and either case work here too. Returns null and leaves suffix alone when nothing
// matches.
const Setting* FindSetting(const std::string& header, std::vector<int>& suffix) {
  Request q = SplitLine(header);
  // The rows carry no '?', and a pattern without one does not match a query, so both the mark and
  // the flag are removed first.
  if (q.query) {
    q.header.pop_back();
    q.query = false;
  }
  for (const Setting& st : kSettings) {
    if (MatchHeader(st.path, q)) {
      suffix = q.suffix;
      return &st;
    }
  }
  return nullptr;
}

bool SuffixInRange(const Setting& st, const std::vector<int>& suffix) {
  std::vector<std::string> words = NumberedWords(st.path);
  // Each number is checked against its own keyword, in path order: in ":FUNCtion2:SOURce3" the 2
  // passes and the 3 exceeds the limit of 2.
  for (size_t i = 0; i < words.size() && i < suffix.size(); ++i)
    if (suffix[i] < 1 || suffix[i] > SuffixLimit(words[i])) return false;
  return true;
}

std::string Stored(const SimState& s, const Setting& st, const std::vector<int>& suffix) {
  // Reading adds no entry, so a setting that was only queried still follows its initial text.
  auto it = s.settings.find(Key(st.path, suffix));
  return it != s.settings.end() ? it->second : Initial(st, suffix);
}

double NumberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The "#" keyword of a path filled with the generator's number.
std::string Gen(int n, const char* rest) { return ":WGEN" + std::to_string(n) + rest; }

// Stores a computed number within the row's limits and ignores an unknown path. It does not call
// Follow, which is what stops a frequency and its period from updating each other without end.
void Put(SimState& s, const std::string& path, double v) {
  std::vector<int> suffix;
  const Setting* st = FindSetting(path, suffix);
  if (st) s.settings[Key(st->path, suffix)] = Nr3(std::fmin(st->hi, std::fmax(st->lo, v)));
}

// Settings the instrument keeps together.
void Follow(SimState& s, const Setting& st, const std::vector<int>& suffix) {
  // Must run after the new value is in the store, since it reads both sides of a tie from there.
  std::string path = st.path;
  int n = suffix.empty() ? 1 : suffix[0];
  if (path == ":WGEN#:FREQuency") {
    double f = SettingNumber(s, Gen(n, ":FREQuency"));
    // 1 kHz gives 1 ms. The limits of the two rows are reciprocal, 20 MHz to 50 ns and 0.1 Hz to
    // 10 s, so a value in range on one side is in range on the other.
    if (f > 0) Put(s, Gen(n, ":PERiod"), 1 / f);
  } else if (path == ":WGEN#:PERiod") {
    double p = SettingNumber(s, Gen(n, ":PERiod"));
    if (p > 0) Put(s, Gen(n, ":FREQuency"), 1 / p);
  } else if (path == ":WGEN#:VOLTage" || path == ":WGEN#:VOLTage:OFFSet") {
    double amp = SettingNumber(s, Gen(n, ":VOLTage")), ofs = SettingNumber(s, Gen(n, ":VOLTage:OFFSet"));
    // An amplitude of 2 V at an offset of 1 V gives levels of 2 V and 0 V. Put holds each level
    // within its own limits.
    Put(s, Gen(n, ":VOLTage:HIGH"), ofs + amp / 2);
    Put(s, Gen(n, ":VOLTage:LOW"), ofs - amp / 2);
  } else if (path == ":WGEN#:VOLTage:HIGH" || path == ":WGEN#:VOLTage:LOW") {
    double hi = SettingNumber(s, Gen(n, ":VOLTage:HIGH")), lo = SettingNumber(s, Gen(n, ":VOLTage:LOW"));
    // The absolute difference keeps the amplitude positive when the low level is set above the
    // high one: 1 V and 3 V give 2 V around an offset of 2 V.
    Put(s, Gen(n, ":VOLTage"), std::fabs(hi - lo));
    Put(s, Gen(n, ":VOLTage:OFFSet"), (hi + lo) / 2);
  }
}

void Text(Response& r, const std::string& t) {
  r.kind = Response::Kind::Text;
  // The line feed ends the answer, and Session::Pieces counts on it being the last byte.
  r.bytes = t + "\n";
}

}  // namespace

// Works in three steps: strtod reads the number, a multiplier is taken off the rest, and what
// remains must be a known unit or nothing. The output is written on success only, so a caller's
// variable keeps its value after a failure.
bool ParseScpiNumber(const std::string& text, double& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char* begin = t.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  // Refuses text without a leading number, and also infinities, NaN and numbers too large for a
  // double.
  if (end == begin || !std::isfinite(v)) return false;
  std::string unit = Upper(Trim(std::string(end)));
  double scale = 1;
  // The forms for a million are tested before the single letters because M alone means 1e-3:
  // "20MHz" leaves "HZ" and gives 2e7, while "200mV" gives 0.2.
  if (unit.rfind("MHZ", 0) == 0 || unit.rfind("MA", 0) == 0) {
    scale = 1e6;
    unit = unit.rfind("MHZ", 0) == 0 ? unit.substr(1) : unit.substr(2);
  } else if (!unit.empty() && std::string("MUNPKG").find(unit[0]) != std::string::npos) {
    static const struct {
      char c;
      double f;
    } kPrefixes[] = {{'M', 1e-3}, {'U', 1e-6}, {'N', 1e-9}, {'P', 1e-12}, {'K', 1e3}, {'G', 1e9}};
    for (const auto& p : kPrefixes)
      if (unit[0] == p.c) scale = p.f;
    unit = unit.substr(1);
  }
  // Anything left after one multiplier must be exactly one of these units. They are not compared
  // with the kind of setting, which this function does not know.
  if (!(unit.empty() || unit == "V" || unit == "S" || unit == "HZ" || unit == "A")) return false;
  value = v * scale;
  return true;
}

std::string Nr3(double v) {
  char buf[40];
  // The longest result is 16 characters, with a three-digit exponent, so the buffer has room to
  // spare.
  std::snprintf(buf, sizeof buf, "%+.8E", v);
  return buf;
}

// to_string writes a minus sign but no plus, so the plus is added here, for zero as well.
std::string Nr1(long long v) { return (v >= 0 ? "+" : "") + std::to_string(v); }

// Each call searches the table row by row, so code that needs a setting many times should fetch it
// once and keep it.
std::string SettingText(const SimState& s, const std::string& path) {
  std::vector<int> suffix;
  const Setting* st = FindSetting(path, suffix);
  return st ? Stored(s, *st, suffix) : "";
}

double SettingNumber(const SimState& s, const std::string& path) { return NumberOf(SettingText(s, path)); }

// Accept reduces flags to "1" or "0", so comparing the text is enough.
bool SettingOn(const SimState& s, const std::string& path) { return SettingText(s, path) == "1"; }

void AddSettingCommands(std::vector<Command>& table) {
  for (const Setting& row : kSettings) {
    // The handlers copy this pointer into themselves. It refers to the static table, so it stays
    // valid after this function returns.
    const Setting* st = &row;
    table.push_back({st->path, [st](SimState& s, const Request& q, Response&) {
                       // Checked before the argument is read, so a wrong number in the header
                       // queues one error and changes nothing.
                       if (!SuffixInRange(*st, q.suffix)) return QueueError(s, -114, "Header suffix out of range");
                       std::string v = Accept(*st, q.args);
                       if (v.empty()) return Refuse(s);
                       // The waveform transfer's own choices change no acquisition.
                       if (Stored(s, *st, q.suffix) != v && std::string(st->path).rfind(":WAVeform:", 0) != 0)
                         s.zeroPreambleOwed = s.zeroPreamble;
                       // Overwritten only after the comparison above has seen the old value, and
                       // before Follow, which reads the new one.
                       s.settings[Key(st->path, q.suffix)] = v;
                       Follow(s, *st, q.suffix);
                     }});
    table.push_back({std::string(st->path) + "?", [st](SimState& s, const Request& q, Response& r) {
                       if (!SuffixInRange(*st, q.suffix)) return QueueError(s, -114, "Header suffix out of range");
                       Text(r, Stored(s, *st, q.suffix));
                     }});
  }

  // Ranges: a channel's eight divisions, the time base's ten.
  table.push_back({":CHANnel#:RANGe", [](SimState& s, const Request& q, Response&) {
                     double v = 0;
                     int n = q.suffix.empty() ? 1 : q.suffix[0];
                     if (n < 1 || n > 4) return QueueError(s, -114, "Header suffix out of range");
                     // Zero and negative ranges are refused here because Put would otherwise hold
                     // them at the smallest scale.
                     if (!ParseScpiNumber(q.args, v) || v <= 0) return Refuse(s);
                     // The range itself is not stored. 4 V becomes a scale of 0.5 V, and a range
                     // of 1000 V is held at 50 V per division, so its query then answers 400 V.
                     Put(s, ":CHANnel" + std::to_string(n) + ":SCALe", v / 8);
                   }});
  table.push_back({":CHANnel#:RANGe?", [](SimState& s, const Request& q, Response& r) {
                     int n = q.suffix.empty() ? 1 : q.suffix[0];
                     if (n < 1 || n > 4) return QueueError(s, -114, "Header suffix out of range");
                     Text(r, Nr3(8 * SettingNumber(s, ":CHANnel" + std::to_string(n) + ":SCALe")));
                   }});
  table.push_back({":TIMebase:RANGe", [](SimState& s, const Request& q, Response&) {
                     double v = 0;
                     if (!ParseScpiNumber(q.args, v) || v <= 0) return Refuse(s);
                     // A range of 1 ms becomes 100 us per division.
                     Put(s, ":TIMebase:SCALe", v / 10);
                   }});
  table.push_back({":TIMebase:RANGe?", [](SimState& s, const Request&, Response& r) {
                     // Computed from the scale at each query, so it also follows a scale that was
                     // set directly.
                     Text(r, Nr3(10 * SettingNumber(s, ":TIMebase:SCALe")));
                   }});
  // The generator's reset: its settings go back to their initial values.
  table.push_back({":WGEN#:RST", [](SimState& s, const Request& q, Response&) {
                     int n = q.suffix.empty() ? 1 : q.suffix[0];
                     if (n < 1 || n > 2) return QueueError(s, -114, "Header suffix out of range");
                     std::string prefix = ":WGEN" + std::to_string(n) + ":";
                     // Erasing entries brings the initial texts back. The prefix ends with a
                     // colon, so it covers the whole number and the other generator keeps its
                     // settings. erase returns the next iterator, so the loop does not step from a
                     // removed entry.
                     for (auto it = s.settings.begin(); it != s.settings.end();)
                       it = it->first.rfind(prefix, 0) == 0 ? s.settings.erase(it) : std::next(it);
                   }});
  // The default setup.
  table.push_back({":SYSTem:PRESet", [](SimState& s, const Request&, Response&) { s.settings.clear(); }});
  // Measurements act at once; their results are not kept.
  for (const char* m : {"ALL", "CLEar", "DELay", "DUTYcycle", "FALLtime", "FREQuency", "NWIDth", "OVERshoot",
                        "PERiod", "PHASe", "PREShoot", "PWIDth", "RISetime", "VAMPlitude", "VAVerage", "VBASe",
                        "VMAX", "VMIN", "VPP", "VRMS", "VTOP"})
    table.push_back({std::string(":MEASure:") + m, [](SimState&, const Request&, Response&) {}});
}

}  // namespace scopesim
