// The simulator's field-trouble flags, seen on a plain socket: what arrives,
// in which pieces and in which order relative to what was written.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../bench/plain_socket.h"
#include "support/scopesim_process.h"

namespace {

// The whole *IDN? reply with its line feed, since Peer strips nothing and the tests compare the
// bytes exactly as received.
constexpr const char* kIdentity = "KEYSIGHT TECHNOLOGIES,DSO-X 3024A,MY12345678,02.50.2019071000\n";

// A plain connection that keeps every piece as the socket delivered it.
class Peer {
 public:
  // A failed connection leaves fd_ negative and throws nothing, so each test asserts ok() before
  // its first Write.
  explicit Peer(int port) : fd_(ConnectLoopback(port)) {}
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Write(const std::string& line) { SendLine(fd_, line); }
  // The next piece that arrives within ms, or empty text.
  std::string Piece(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both come back as empty text, as does a closed
    // connection at the recv below.
    if (::poll(&p, 1, ms) <= 0) return {};
    char buf[65536];
    // One recv per call, never joined with the next, so the gaps the simulator leaves between its
    // writes stay visible to the caller.
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  // Pieces until the text holds `lines` line feeds (bounded).
  std::vector<std::string> Pieces(size_t lines) {
    std::vector<std::string> out;
    size_t seen = 0;
    while (seen < lines) {
      // The 5000 ms bound each piece, not the whole answer; on silence the loop returns what has
      // come so far and the caller's comparison fails.
      std::string p = Piece(5000);
      if (p.empty()) break;
      // One piece may carry several line feeds, so each is counted.
      for (char c : p) seen += c == '\n';
      out.push_back(p);
    }
    return out;
  }
  std::string Answer(size_t lines = 1) {
    std::string all;
    for (const auto& p : Pieces(lines)) all += p;
    return all;
  }

 private:
  int fd_;
};

TEST(ScopeSimFaults, LateAnswerComesOnlyAfterTheNextWrite) {
  ScopeSimProcess sim({"--late-answer", "1"});
  Peer peer(sim.Port());
  ASSERT_TRUE(peer.ok());
  peer.Write("*IDN?");
  EXPECT_EQ(peer.Piece(400), "");  // held back
  peer.Write("*OPC?");
  // Two line feeds are awaited because the held-back identity comes first and the answer to *OPC?
  // follows it.
  EXPECT_EQ(peer.Answer(2), std::string(kIdentity) + "1\n");
}

TEST(ScopeSimFaults, SplitAnswersEndWithTheLineFeedAlone) {
  ScopeSimProcess sim({"--split-ms", "150"});
  Peer peer(sim.Port());
  ASSERT_TRUE(peer.ok());
  peer.Write("*IDN?");
  std::vector<std::string> pieces = peer.Pieces(1);
  // With the line feed alone in the last piece, three pieces mean that the text before it was
  // itself split.
  ASSERT_GE(pieces.size(), 3u);
  EXPECT_EQ(pieces.back(), "\n");
  std::string all;
  for (const auto& p : pieces) all += p;
  EXPECT_EQ(all, kIdentity);
}

TEST(ScopeSimFaults, FirstAnswerAfterConnectingIsSlow) {
  ScopeSimProcess sim({"--slow-first-ms", "800"});
  // The second pass connects anew to the same process, showing that the delay belongs to each
  // connection and not to the simulator's start.
  for (int connection = 0; connection < 2; ++connection) {
    Peer peer(sim.Port());
    ASSERT_TRUE(peer.ok());
    peer.Write("*OPC?");
    EXPECT_EQ(peer.Piece(300), "") << connection;
    EXPECT_EQ(peer.Answer(), "1\n");
    peer.Write("*OPC?");
    // 500 ms is shorter than the 800 ms delay, so a second slow answer would show up here as empty
    // text.
    EXPECT_EQ(peer.Piece(500), "1\n");  // only the first is slow
  }
}

TEST(ScopeSimFaults, ZeroPreambleOnceAfterASettingChanges) {
  ScopeSimProcess sim({"--zero-preamble"});
  Peer peer(sim.Port());
  ASSERT_TRUE(peer.ok());
  const std::string zero = "+0,+0,+0,+0,+0,+0,+0,+0,+0,+0\n";
  peer.Write(":WAVeform:PREamble?");
  EXPECT_NE(peer.Answer(), zero);
  peer.Write(":CHANnel1:SCALe 1");
  peer.Write(":WAVeform:PREamble?");
  EXPECT_EQ(peer.Answer(), zero);
  peer.Write(":WAVeform:PREamble?");
  EXPECT_NE(peer.Answer(), zero);
  peer.Write(":CHANnel1:SCALe 1");  // the same value: nothing changes
  peer.Write(":WAVeform:PREamble?");
  EXPECT_NE(peer.Answer(), zero);
}

TEST(ScopeSimFaults, PreambleGlitchOnceAfterEachAcquisition) {
  ScopeSimProcess sim({"--preamble-glitch"});
  Peer peer(sim.Port());
  ASSERT_TRUE(peer.ok());
  // Each call uses up one reply, so the order of calls matters: after an acquisition the first
  // gets the glitch and the second the full preamble.
  auto preamble = [&] {
    peer.Write(":WAVeform:PREamble?");
    return peer.Answer();
  };
  EXPECT_NE(preamble(), "+0\n");  // no acquisition yet
  for (const char* acquisition : {":DIGitize", ":DIGitize CHANnel2", ":RUN", ":SINGle"}) {
    peer.Write(acquisition);
    EXPECT_EQ(preamble(), "+0\n") << acquisition;
    const std::string full = preamble();
    // Nine commas separate the ten fields of a full preamble.
    EXPECT_EQ(std::count(full.begin(), full.end(), ','), 9) << acquisition << ": " << full;
    EXPECT_NE(preamble(), "+0\n") << acquisition;
  }
  peer.Write(":CHANnel1:SCALe 2");  // a setting is no acquisition
  EXPECT_NE(preamble(), "+0\n");
}

TEST(ScopeSimFaults, EmptyBlockHasAHeaderAndNoData) {
  ScopeSimProcess sim({"--empty-block"});
  // "#8" announces eight length digits, and the eight zeros give a length of 0, so the closing
  // line feed follows at once.
  EXPECT_EQ(RawQuery(sim.Port(), ":WAVeform:DATA?"), "#800000000\n");
}

TEST(ScopeSimFaults, HelpListsEveryFlag) {
  FILE* p = ::popen(SCOPESIM_PATH " --help", "r");
  ASSERT_NE(p, nullptr);
  std::string help;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) help.append(buf, n);
  EXPECT_EQ(::pclose(p), 0);
  for (const char* flag : {"--port", "--port-file", "--log", "--silent", "--delay-ms", "--slow-first-ms",
                           "--split-ms", "--late-answer", "--zero-preamble", "--preamble-glitch", "--empty-block", "--drop-after",
                           "--drop-mid-block", "--flood-errors", "--block-size", "--oversize-block"})
    EXPECT_NE(help.find(std::string("  ") + flag + " "), std::string::npos) << flag;
}

}  // namespace
