/*
 * Splits a received line into header and arguments and decides whether a header fits a command
 * pattern. SplitLine makes the Request once; MatchHeader can then be tried on it with one pattern
 * after another. Each try parses the pattern into words and walks them against the given keywords,
 * leaving the numeric suffixes in the Request.
 */
#include "scpi.h"

#include <cctype>

namespace scopesim {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty words are dropped, so a leading colon makes no difference: ":CHAN1:SCAL" and "CHAN1:SCAL"
// split alike.
std::vector<std::string> SplitColons(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ':') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

struct PatternWord {
  std::string longForm;   // upper case
  std::string shortForm;  // upper case
  bool numbered = false;
  bool optional = false;
};

std::vector<PatternWord> ParsePattern(const std::string& body) {
  std::vector<PatternWord> words;
  bool optional = false;
  std::string cur;
  // Ends the current word with the optional flag as it stands, so the brackets must flush before
  // they change the flag. "CHANnel#" becomes long form "CHANNEL", short form "CHAN", numbered.
  auto flush = [&] {
    if (cur.empty()) return;
    PatternWord w;
    w.optional = optional;
    if (cur.back() == '#') {
      w.numbered = true;
      cur.pop_back();
    }
    for (char c : cur)
      if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) w.shortForm += c;
    w.longForm = Upper(cur);
    words.push_back(w);
    cur.clear();
  };
  for (char c : body) {
    if (c == '[') {
      flush();
      optional = true;
    } else if (c == ']') {
      flush();
      optional = false;
    } else if (c == ':') {
      flush();
    } else {
      cur += c;
    }
  }
  flush();
  return words;
}

bool MatchWord(const PatternWord& w, const std::string& given, std::vector<int>& suffix) {
  std::string g = Upper(given);
  // A numbered keyword without digits counts as number 1, so "CHAN" equals "CHAN1".
  int number = 1;
  if (w.numbered) {
    size_t d = g.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(g[d - 1]))) --d;
    if (d < g.size()) {
      // At most six digits keep std::stoi within int; a longer run could make it throw.
      if (g.size() - d > 6) return false;
      number = std::stoi(g.substr(d));
      g.resize(d);
    }
  }
  if (g != w.longForm && g != w.shortForm) return false;
  if (w.numbered) suffix.push_back(number);
  return true;
}

bool MatchFrom(const std::vector<PatternWord>& p, size_t pi, const std::vector<std::string>& g, size_t gi,
               std::vector<int>& suffix) {
  if (pi == p.size()) return gi == g.size();
  size_t mark = suffix.size();
  if (gi < g.size() && MatchWord(p[pi], g[gi], suffix) && MatchFrom(p, pi + 1, g, gi + 1, suffix)) return true;
  // A failed try may have stored suffixes from words further on; they must go before the optional
  // word is skipped, or the handler would see numbers from the wrong path.
  suffix.resize(mark);
  return p[pi].optional && MatchFrom(p, pi + 1, g, gi, suffix);
}

}  // namespace

Request SplitLine(const std::string& line) {
  Request r;
  r.line = line;
  std::string t = line;
  while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.pop_back();
  size_t b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return r;
  // The first blank ends the header; later blanks stay in the arguments. ":TRIG:EDGE:SLOP  POS\r"
  // gives the header ":TRIG:EDGE:SLOP" and the arguments "POS".
  size_t e = t.find_first_of(" \t", b);
  r.header = t.substr(b, e == std::string::npos ? std::string::npos : e - b);
  if (e != std::string::npos) {
    size_t a = t.find_first_not_of(" \t", e);
    if (a != std::string::npos) r.args = t.substr(a);
  }
  r.query = !r.header.empty() && r.header.back() == '?';
  return r;
}

bool MatchHeader(const std::string& pattern, Request& req) {
  // Cleared before any test, so a failed match also wipes the suffixes of an earlier one.
  req.suffix.clear();
  bool patternQuery = !pattern.empty() && pattern.back() == '?';
  if (patternQuery != req.query) return false;
  std::string p = patternQuery ? pattern.substr(0, pattern.size() - 1) : pattern;
  std::string h = req.query ? req.header.substr(0, req.header.size() - 1) : req.header;
  // Common commands have no short form or suffix: the whole name must agree, in either case.
  if (!p.empty() && p[0] == '*') return Upper(p) == Upper(h);
  std::vector<std::string> given = SplitColons(h);
  if (given.empty()) return false;
  return MatchFrom(ParsePattern(p), 0, given, 0, req.suffix);
}

}  // namespace scopesim
