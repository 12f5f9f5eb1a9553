// Faulty and hostile LAN instruments of the tests' own, beside the
// transport table: the session's time-out bounds a whole read however the
// bytes come, END ends a message, a device's own time-out keeps the bytes it
// read, and what a reply claims is not taken on trust.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/visa/hislip.h"
#include "platform/visa/visa.h"
#include "platform/visa/vxi11.h"
#include "support/lan_peers.h"
#include "support/scripted_channel.h"

namespace {

namespace visa = platform::visa;
using namespace std::chrono_literals;
using visa::ViStatus;

// A session to a peer through the link's own calls.
class PeerSession {
 public:
  // Connects to the peer with 2000 ms for the open. A constructor can't use gtest's fatal
  // assertions, so the status is kept in open and each test checks it first. The read time-out is
  // set only when the open gave a session to set it on.
  PeerSession(LanPeer& peer, uint32_t timeoutMs) {
    visa::SetLibraryCandidates({});
    visa::OpenDefaultRM(rm_);
    open = visa::Open(rm_, peer.Address(), 0, 2000, vi);
    if (open >= 0) visa::SetAttribute(vi, visa::VI_ATTR_TMO_VALUE, timeoutMs);
  }
  // Closing the resource manager also ends the session opened through it, so vi needs no close of
  // its own. Tests keep the session in an inner block so that this runs before they join the peer
  // and look at what it recorded.
  ~PeerSession() {
    visa::Close(rm_);
    visa::ResetVisa();
  }
  // A failed write returns its own status and leaves answer untouched. VISA warnings are positive,
  // so they don't stop the read.
  ViStatus Query(const std::string& command, std::string& answer) {
    ViStatus st = visa::WriteText(vi, command + "\n");
    return st < 0 ? st : visa::ReadText(vi, answer, 256);
  }
  ViStatus open = visa::VI_SUCCESS;
  visa::ViSession vi = 0;

 private:
  visa::ViSession rm_ = 0;
};

// The answer "1\n" to "*OPC?", in one message with END.
void AnswerOpc(int fd, uint32_t xid) { SendFragments(fd, ReplyBody(xid, ReadResults(0, kReasonEnd, "1\n")), {}); }
// HiSLIP needs no reason field for END, because the message type itself says that the data is
// complete.
void AnswerOpcHs(int fd, uint32_t id) { SendHs(fd, kHsDataEnd, 0, id, "1\n"); }

// --- the time-out bounds the whole read -------------------------------------

constexpr auto kFloodFor = 3000ms;  // far past the reads' time-out of 400 ms
// Nine bytes at 100 ms each take about 900 ms, so a read of 400 ms ends after the first few, with
// the line feed still to come.
const std::string kDribbled = "ABCDEFGH\n";

struct SlowCase {
  const char* name;
  // A plain function, so that the peer is made when its test runs and not while the static table
  // is built.
  std::unique_ptr<LanPeer> (*peer)();
  std::string answer;    // what the device means to send in the end
  bool keepsSome;        // some of it comes before the time-out
};

// The flood answers the call before this one (xid - 1), so the client has to skip each reply. If
// skipping restarted the time-out, the read would outlast the 3 s flood and return LATE with
// success.
std::unique_ptr<LanPeer> StaleVxi11Replies() {
  return std::make_unique<Vxi11Peer>([](int fd, uint32_t xid, int, const std::string&) {
    Flood(fd, Record(ReplyBody(xid - 1, ReadResults(0, kReasonEnd, "STALE\n"))), kFloodFor);
    SendFragments(fd, ReplyBody(xid, ReadResults(0, kReasonEnd, "LATE\n")), {});
  });
}

std::unique_ptr<LanPeer> EmptyVxi11Fragments() {
  return std::make_unique<Vxi11Peer>([](int fd, uint32_t xid, int, const std::string&) {
    // The reply's head in a fragment of its own, then empty ones without end.
    std::string head;
    // 24 bytes are the six words of an accepted RPC reply without results. The top bit of the
    // fragment header is clear, which tells the client that more fragments follow.
    Put32(head, 24);
    head += ReplyBody(xid, "");
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    // Four zero bytes are a fragment header of length 0 that isn't the last, so the stream goes on
    // correctly without bringing the reply any nearer to its end.
    Flood(fd, std::string(4, '\0'), kFloodFor);
    std::string rest;
    const std::string results = ReadResults(0, kReasonEnd, "LATE\n");
    // The top bit marks the last fragment and the other 31 bits hold its length.
    Put32(rest, 0x80000000u | static_cast<uint32_t>(results.size()));
    rest += results;
    ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
  });
}

std::unique_ptr<LanPeer> ShortVxi11RepliesWithoutEnd() {
  return std::make_unique<Vxi11Peer>(
      [start = std::chrono::steady_clock::now()](int fd, uint32_t xid, int n, const std::string&) mutable {
        // Restarts the flood's clock at the first read, since the peer was made earlier and
        // opening the link took some of that time.
        if (n == 0) start = std::chrono::steady_clock::now();
        // Ends the run after 3 s or a million reads, whichever comes first. Until then each reply
        // is valid and brings one byte without END, so the client has progress at every step and
        // yet must stop on time.
        const bool more = std::chrono::steady_clock::now() - start < kFloodFor && n < 1000000;
        SendFragments(fd, ReplyBody(xid, more ? ReadResults(0, 0, "x") : ReadResults(0, kReasonEnd, "\n")), {});
      });
}

std::unique_ptr<LanPeer> DribbledVxi11Answer() {
  return std::make_unique<Vxi11Peer>([](int fd, uint32_t xid, int n, const std::string&) {
    std::this_thread::sleep_for(100ms);
    // Read n gets byte n: n = 3 gives "D", n = 8 the line feed with END. Later reads are held to
    // that last byte, so the index can't run past the string.
    const size_t i = std::min<size_t>(static_cast<size_t>(n), kDribbled.size() - 1);
    const bool last = i + 1 == kDribbled.size();
    SendFragments(fd, ReplyBody(xid, ReadResults(0, last ? kReasonEnd : 0, kDribbled.substr(i, 1))), {});
  });
}

std::unique_ptr<LanPeer> StaleHislipAnswers() {
  return std::make_unique<HislipPeer>([](int fd, uint32_t id, const std::string&) {
    // HiSLIP message ids go up in steps of two, so id - 2 belongs to the message before this
    // command and the client must drop the answer.
    Flood(fd, HsMessage(kHsDataEnd, 0, id - 2, "STALE\n"), kFloodFor);
    SendHs(fd, kHsDataEnd, 0, id, "LATE\n");
  });
}

std::unique_ptr<LanPeer> DribbledHislipAnswer() {
  return std::make_unique<HislipPeer>([](int fd, uint32_t id, const std::string&) {
    for (size_t i = 0; i < kDribbled.size(); ++i) {
      std::this_thread::sleep_for(100ms);
      // One command sets off all nine messages here, whereas a VXI-11 device sends one reply for
      // each read call. Only the ninth is of the type that carries END.
      SendHs(fd, i + 1 == kDribbled.size() ? kHsDataEnd : kHsData, 0, id, kDribbled.substr(i, 1));
    }
  });
}

// The cases marked false may leave the text empty, because none of the real answer comes before
// the flood is over. Those marked true must keep the bytes that came in time.
const SlowCase kSlowCases[] = {
    {"Vxi11StaleRepliesWithoutPause", StaleVxi11Replies, "LATE\n", false},
    {"Vxi11EmptyFragmentsWithoutPause", EmptyVxi11Fragments, "LATE\n", false},
    {"Vxi11ShortRepliesWithoutEnd", ShortVxi11RepliesWithoutEnd, std::string(1000000, 'x'), true},
    {"Vxi11AnswerAByteAReplyEvery100ms", DribbledVxi11Answer, kDribbled, true},
    {"HislipStaleAnswersWithoutPause", StaleHislipAnswers, "LATE\n", false},
    {"HislipAnswerAByteAMessageEvery100ms", DribbledHislipAnswer, kDribbled, true},
};

class SlowDevice : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowDevice, TheReadEndsAtTheTimeOutKeepingWhatCame) {
  const SlowCase& c = GetParam();
  auto peer = c.peer();
  {
    PeerSession session(*peer, 400);
    ASSERT_EQ(session.open, visa::VI_SUCCESS);
    std::string text;
    EXPECT_EQ(session.Query("*IDN?", text), visa::VI_ERROR_TMO);
    // An empty text passes as a prefix of the answer. A text beginning with STALE fails at its
    // first letter, and one longer than the answer fails as well.
    EXPECT_EQ(c.answer.compare(0, text.size(), text), 0) << text;  // only bytes of the answer, as they came
    if (c.keepsSome) {
      EXPECT_FALSE(text.empty());
    }
  }
  peer->Join();
  // One entry shows that the time-out didn't make the client send the command a second time.
  EXPECT_EQ(peer->commands, std::vector<std::string>{"*IDN?\n"});
}

// The case's name becomes the end of the test's name, so gtest needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Transports, SlowDevice, ::testing::ValuesIn(kSlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the same, counted in reads: replies that never pause -------------------

// A device whose stream always holds the next stale reply, for far longer
// than any time-out, then the answer: first, then again and again, then last
// (each made from the id of the read's call).
struct EndlessCase {
  const char* name;
  bool hislip;
  std::string (*first)(uint32_t id);
  std::string (*again)(uint32_t id);
  std::string (*last)(uint32_t id);
};

// gtest finds PrintTo through the argument's type. Without it a failing case would be shown as the
// raw bytes of its struct.
void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

constexpr int kEndlessUnits = 300000;  // a read each: 300 s of the stream's clock

// A VXI-11 call record as the client writes it: its xid and procedure.
uint32_t CallXid(const std::string& w) { return Get32(w, 4); }
// Offsets count from the record mark: mark at 0, xid at 4, message type at 8, RPC version at 12,
// program at 16, program version at 20 and procedure at 24.
uint32_t CallProc(const std::string& w) { return Get32(w, 24); }

// The two connections of an open, answered the way a device answers them;
// the read's call starts the endless stream.
platform::visa::LanSeams EndlessDevice(const EndlessCase& c) {
  platform::visa::LanSeams seams;
  seams.now = ScriptedNow;
  // The count n lives in the closure and tells the connections apart by their order alone, since
  // host and port are ignored. The case is captured by value, so the seams don't depend on the
  // caller's reference.
  seams.connect = [c, n = 0](const std::string&, uint16_t, uint32_t, uint32_t, ViStatus& status,
                             std::string&) mutable -> std::unique_ptr<platform::visa::Channel> {
    status = visa::VI_SUCCESS;
    // Shared by the two closures of one connection: the write handler sets the id and starts the
    // count, and the source of further bytes reads both.
    struct Stream {
      uint32_t id = 0;
      int units = -1;  // -1 until the read's call came
    };
    auto stream = std::make_shared<Stream>();
    auto more = [c, stream]() -> std::string {
      // Gives nothing before the read's call and nothing after the last unit. From 0, calls 1 to
      // 300000 return again, call 300001 returns last, and later ones return an empty string.
      if (stream->units < 0 || stream->units > kEndlessUnits) return "";
      ++stream->units;
      return stream->units <= kEndlessUnits ? c.again(stream->id) : c.last(stream->id);
    };
    const int which = n++;
    if (c.hislip) {
      return std::make_unique<ScriptedChannel>("", 64, more, [which, stream](ScriptedChannel& ch, const std::string& w) {
        // A HiSLIP header holds two letters, the type at byte 2, a control byte, and the parameter
        // at bytes 4 to 7.
        const int type = static_cast<unsigned char>(w[2]);
        const uint32_t param = Get32(w, 4);
        std::string size;
        Put32(size, 0);
        // The size is a 64-bit big-endian number sent as two words, here 0 and 1048576, large
        // enough for the short command to fit in one message.
        Put32(size, 1u << 20);
        if (which == 0 && type == 0) ch.Add(HsMessage(1, 0, 0x01000001u));
        if (which == 1 && type == 17) ch.Add(HsMessage(18, 0, 0));
        if (which == 1 && type == 15) ch.Add(HsMessage(16, 0, 0, size));
        // The message that completes the command starts the stream. Its id is kept because the
        // stale answers and the final one are both derived from it.
        if (which == 0 && type == kHsDataEnd) {
          stream->id = param;
          stream->units = 0;
        }
      });
    }
    if (which == 0) {  // the port mapper
      std::string port;
      Put32(port, 1024);
      // The reply is prepared before any call is seen, so it counts on the client using xid 1 for
      // its port query. The port's value doesn't matter, as connect ignores it.
      return std::make_unique<ScriptedChannel>(Record(ReplyBody(1, port)));
    }
    return std::make_unique<ScriptedChannel>("", 64, more, [c, stream](ScriptedChannel& ch, const std::string& w) {
      const uint32_t xid = CallXid(w);
      std::string done;
      Put32(done, 0);
      // In a write call the data's length stands at offset 60: 4 bytes of mark, 40 of call header
      // and four words of parameters come before it. Returning it says that the device took
      // everything. Other calls build this value too, but only procedure 11 sends it.
      Put32(done, static_cast<uint32_t>(w.size() > 64 ? Get32(w, 60) : 0));
      switch (CallProc(w)) {
        case 10: ch.Add(Record(ReplyBody(xid, Vxi11Peer::LinkResults()))); break;
        case 11: ch.Add(Record(ReplyBody(xid, done))); break;
        case 12:
          // The id and count are set before the first bytes go out, so what follows is made for
          // this very call.
          stream->id = xid;
          stream->units = 0;
          ch.Add(c.first(xid));
          break;
        // A single zero word, a result without error, answers whatever else the client calls, such
        // as when it closes the link.
        default: ch.Add(Record(ReplyBody(xid, std::string(4, '\0'))));
      }
    });
  };
  return seams;
}

const EndlessCase kEndlessCases[] = {
    {"Vxi11StaleReplies", false, [](uint32_t) { return std::string(); },
     [](uint32_t xid) { return Record(ReplyBody(xid - 1, ReadResults(0, kReasonEnd, "STALE\n"))); },
     [](uint32_t xid) { return Record(ReplyBody(xid, ReadResults(0, kReasonEnd, "LATE\n"))); }},
    {"Vxi11EmptyFragments", false,
     [](uint32_t xid) {
       std::string head;
       Put32(head, 24);
       return head + ReplyBody(xid, "");
     },
     [](uint32_t) { return std::string(4, '\0'); },
     [](uint32_t) {
       const std::string results = ReadResults(0, kReasonEnd, "LATE\n");
       std::string last;
       Put32(last, 0x80000000u | static_cast<uint32_t>(results.size()));
       return last + results;
     }},
    {"HislipStaleAnswers", true, [](uint32_t) { return std::string(); },
     [](uint32_t id) { return HsMessage(kHsDataEnd, 0, id - 2, "STALE\n"); },
     [](uint32_t id) { return HsMessage(kHsDataEnd, 0, id, "LATE\n"); }},
};

class EndlessDeviceTest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessDeviceTest, TheReadEndsAtItsTimeOut) {
  const EndlessCase& c = GetParam();
  // The scripted clock is shared by the tests, so each sets it back to zero before its open.
  ScriptedTime() = {};
  ViStatus status = visa::VI_SUCCESS;
  std::string detail;
  const auto seams = EndlessDevice(c);
  // The 2000 ms bound the open and the 1000 ms each later operation. The last argument puts the
  // scripted streams and clock in place of real sockets.
  auto ch = c.hislip ? visa::OpenHislip("device", 4880, "hislip0", 2000, 1000, status, detail, seams)
                     : visa::OpenVxi11("device", "inst0", 111, 2000, 1000, status, detail, seams);
  ASSERT_TRUE(ch) << detail;
  const std::string command = "*IDN?\n";
  ch->BeginOperation();
  ASSERT_EQ(ch->Write(reinterpret_cast<const uint8_t*>(command.data()), command.size()), visa::VI_SUCCESS);
  // The read is an operation of its own, apart from the write. The start is taken after this call,
  // so only the read's time is measured.
  ch->BeginOperation();
  const auto start = ScriptedTime();
  uint8_t answer[256];
  size_t got = 0;
  EXPECT_EQ(ch->ReadSome(answer, sizeof answer, got), visa::VI_ERROR_TMO);
  // Stale replies and empty fragments carry nothing of this answer, so no byte may be reported.
  EXPECT_EQ(got, 0u);
  // A few reads past the time-out at most, not the stream's 300 s.
  EXPECT_LE(ScriptedTime() - start, std::chrono::milliseconds(1000 + 10));
}

INSTANTIATE_TEST_SUITE_P(Transports, EndlessDeviceTest, ::testing::ValuesIn(kEndlessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Connections that give out the streams made by make(n) for the nth.
platform::visa::LanSeams ScriptedConnections(std::function<std::unique_ptr<ScriptedChannel>(int n)> make) {
  platform::visa::LanSeams seams;
  seams.now = ScriptedNow;
  // Unlike EndlessDevice, what a connection gives depends only on its number, not on what the
  // client writes.
  seams.connect = [make, n = 0](const std::string&, uint16_t, uint32_t, uint32_t, ViStatus& status,
                                std::string&) mutable -> std::unique_ptr<platform::visa::Channel> {
    status = visa::VI_SUCCESS;
    return make(n++);
  };
  return seams;
}

TEST(EndlessLinkReply, InFragmentsOfAByteEndsTheOpenAtItsTimeOut) {
  ScriptedTime() = {};
  std::string port;
  Put32(port, 1024);
  const auto seams = ScriptedConnections([port](int n) {
    if (n == 0) return std::make_unique<ScriptedChannel>(Record(ReplyBody(1, port)));
    // The reply's head, then one-byte fragments of its results without end.
    std::string head;
    Put32(head, 24);
    head += ReplyBody(1, "");
    return std::make_unique<ScriptedChannel>(head, 64, [units = 0]() mutable {
      std::string fragment;
      Put32(fragment, 1);
      return ++units < kEndlessUnits ? fragment + "\0" : std::string();
    });
  });
  ViStatus status = visa::VI_SUCCESS;
  std::string detail;
  // A failed open returns no channel, and status says why: the time-out, not a refused reply.
  EXPECT_FALSE(visa::OpenVxi11("device", "inst0", 111, 1000, 1000, status, detail, seams));
  EXPECT_EQ(status, visa::VI_ERROR_TMO);
  // The clock began at zero, so its reading is the time of the whole open, port query included.
  EXPECT_LE(ScriptedTime().time_since_epoch(), std::chrono::milliseconds(1000 + 10));
}

TEST(HislipMessageSize, ACommandInMessagesOfAByteStopsAtTheTimeOut) {
  ScriptedTime() = {};
  std::string size;
  Put32(size, 0);
  // The limit counts the 16-byte header, so 17 leaves one byte. The command of 5000 bytes would
  // need 5000 messages, far more than its time-out allows.
  Put32(size, 17);  // a byte of payload a message
  const auto seams = ScriptedConnections([size](int n) {
    // Both replies of the second connection are queued from the start, in the order in which the
    // client asks for them.
    return std::make_unique<ScriptedChannel>(n == 0 ? HsMessage(1, 0, 0x01000001u)
                                                    : HsMessage(18, 0, 0) + HsMessage(16, 0, 0, size));
  });
  ViStatus status = visa::VI_SUCCESS;
  std::string detail;
  auto ch = visa::OpenHislip("device", 4880, "hislip0", 1000, 100, status, detail, seams);
  ASSERT_TRUE(ch) << detail;
  const std::string command(5000, 'a');
  ch->BeginOperation();
  const auto start = ScriptedTime();
  // The time-out covers the whole write. If it began anew for each message, the command would go
  // out in full and the write would succeed.
  EXPECT_EQ(ch->Write(reinterpret_cast<const uint8_t*>(command.data()), command.size()), visa::VI_ERROR_TMO);
  EXPECT_LE(ScriptedTime() - start, std::chrono::milliseconds(100 + 10));
}

// --- a device's own time-out -------------------------------------------------

TEST(Vxi11DeviceTimeOut, TheBytesItReadComeWithATimeOutAndTheDeviceIsClearedAfter) {
  Vxi11Peer peer([](int fd, uint32_t xid, int, const std::string& command) {
    if (command == "*OPC?\n") return AnswerOpc(fd, xid);
    // The reply reports an error and still carries four bytes without END. The client must hand
    // over both, the bytes in text and the error as the status.
    SendFragments(fd, ReplyBody(xid, ReadResults(15 /* I/O time-out */, 0, "PART")), {});
  });
  {
    PeerSession session(peer, 1000);
    ASSERT_EQ(session.open, visa::VI_SUCCESS);
    std::string text;
    EXPECT_EQ(session.Query("*IDN?", text), visa::VI_ERROR_TMO);
    EXPECT_EQ(text, "PART");
    std::string next;
    // Uses the same session again: what is left of the first answer must not turn up as the answer
    // to this query.
    EXPECT_EQ(session.Query("*OPC?", next), visa::VI_SUCCESS);
    EXPECT_EQ(next, "1\n");
  }
  peer.Join();
  EXPECT_EQ(peer.commands, (std::vector<std::string>{"*IDN?\n", "*OPC?\n"}));
  // Exactly one clear, for the read that timed out. The query that succeeded causes none.
  EXPECT_EQ(peer.clears, 1);
}

// --- END ends a message --------------------------------------------------------

// One message of an answer: its bytes, and whether END comes after them.
struct Piece {
  std::string bytes;
  bool end;
};

struct EndCase;
// Declared before the struct is complete, so that the printer is known wherever EndCase is used
// below.
void PrintTo(const EndCase& c, std::ostream* os);

struct EndCase {
  const char* name;
  bool hislip;
  std::vector<Piece> answer;
  bool block;           // read as a definite-length block, else as text
  std::string expected;  // the text, or the block's bytes
};

std::unique_ptr<LanPeer> Answering(const EndCase& c) {
  if (c.hislip)
    return std::make_unique<HislipPeer>([answer = c.answer](int fd, uint32_t id, const std::string& command) {
      if (command == "*OPC?\n") return AnswerOpcHs(fd, id);
      for (const Piece& p : answer) SendHs(fd, p.end ? kHsDataEnd : kHsData, 0, id, p.bytes);
    });
  return std::make_unique<Vxi11Peer>([answer = c.answer](int fd, uint32_t xid, int n, const std::string& command) {
    if (command == "*OPC?\n") return AnswerOpc(fd, xid);
    // One reply a device_read; none once the answer is over.
    if (static_cast<size_t>(n) >= answer.size()) return;
    // For {"AB", no END} and {"", END}, read 0 gets "AB" and read 1 gets END with no bytes. A
    // client that read once more would get no reply and run into its time-out.
    const Piece& p = answer[static_cast<size_t>(n)];
    SendFragments(fd, ReplyBody(xid, ReadResults(0, p.end ? kReasonEnd : 0, p.bytes)), {});
  });
}

// In "#15HELLO" the 1 says that one digit of length follows, and the 5 is that length, so the
// block is HELLO. With the length known, the case with a line feed checks that the extra byte is
// consumed and doesn't lead the next answer.
const EndCase kEndCases[] = {
    {"Vxi11TextWithoutLineFeed", false, {{"ABC", true}}, false, "ABC"},
    {"HislipTextWithoutLineFeed", true, {{"ABC", true}}, false, "ABC"},
    {"Vxi11TextThenAnEmptyEnd", false, {{"AB", false}, {"", true}}, false, "AB"},
    {"HislipTextThenAnEmptyEnd", true, {{"AB", false}, {"", true}}, false, "AB"},
    {"Vxi11EmptyAnswer", false, {{"", true}}, false, ""},
    {"HislipEmptyAnswer", true, {{"", true}}, false, ""},
    {"Vxi11BlockWithoutLineFeed", false, {{"#15HELLO", true}}, true, "HELLO"},
    {"HislipBlockWithoutLineFeed", true, {{"#15HELLO", true}}, true, "HELLO"},
    {"Vxi11BlockInPiecesWithoutLineFeed", false, {{"#15HE", false}, {"LLO", true}}, true, "HELLO"},
    {"HislipBlockInPiecesWithoutLineFeed", true, {{"#15HE", false}, {"LLO", true}}, true, "HELLO"},
    {"HislipBlockWithItsLineFeed", true, {{"#15HELLO\n", true}}, true, "HELLO"},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfMessage : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfMessage, EndsTheReadAtOnceAndLeavesNothingOwed) {
  const EndCase& c = GetParam();
  auto peer = Answering(c);
  {
    PeerSession session(*peer, 1000);
    ASSERT_EQ(session.open, visa::VI_SUCCESS);
    ASSERT_EQ(visa::WriteText(session.vi, "*IDN?\n"), visa::VI_SUCCESS);
    if (c.block) {
      std::vector<uint8_t> got(100);
      // Goes in as the room in the buffer and comes back as the number of bytes read.
      int32_t count = static_cast<int32_t>(got.size());
      EXPECT_EQ(visa::ReadBlock(session.vi, got.data(), count), visa::VI_SUCCESS);
      // EXPECT doesn't stop the test after a failed read, so a negative count is raised to 0 to
      // keep the iterator range valid.
      EXPECT_EQ(std::string(got.begin(), got.begin() + std::max(count, 0)), c.expected);
    } else {
      std::string text;
      EXPECT_EQ(visa::ReadText(session.vi, text, 256), visa::VI_SUCCESS);
      EXPECT_EQ(text, c.expected);
    }
    std::string next;
    // A second exchange shows that nothing of the first answer is left over and that the client
    // doesn't wait for more of it.
    EXPECT_EQ(session.Query("*OPC?", next), visa::VI_SUCCESS);
    EXPECT_EQ(next, "1\n");
  }
  peer->Join();
  EXPECT_EQ(peer->commands, (std::vector<std::string>{"*IDN?\n", "*OPC?\n"}));
  EXPECT_EQ(peer->clears, 0);  // nothing was given up on
}

INSTANTIATE_TEST_SUITE_P(Transports, EndOfMessage, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- HiSLIP's maximum message size ---------------------------------------------

TEST(HislipMessageSize, EveryMessageStaysWithinTheServersLimitHeaderIncluded) {
  // A limit of 40 leaves 24 bytes of payload after the header. The handler does nothing because
  // the test only writes.
  HislipPeer peer([](int, uint32_t, const std::string&) {}, 40);
  std::string command = ":SYSTem:TEXT \"";
  while (command.size() < 99) command += static_cast<char>('a' + command.size() % 26);
  // Makes 100 characters, 101 with the line feed, so at least five messages are needed: four of 24
  // bytes and one of 5. The letters follow their position, so a lost or swapped piece would show.
  command += "\"";
  {
    PeerSession session(peer, 1000);
    ASSERT_EQ(session.open, visa::VI_SUCCESS);
    EXPECT_EQ(visa::WriteText(session.vi, command + "\n"), visa::VI_SUCCESS);
  }
  peer.Join();
  EXPECT_EQ(peer.commands, std::vector<std::string>{command + "\n"});
  ASSERT_FALSE(peer.messageSizes.empty());
  for (size_t size : peer.messageSizes) EXPECT_LE(size, 40u);
}

// --- replies not taken on trust -----------------------------------------------

struct LinkCase {
  const char* name;
  std::string (*reply)(uint32_t xid);
};

const LinkCase kLinkCases[] = {
    {"VerifierOfFourGigabytes",
     [](uint32_t xid) {
       std::string body;
       // An accepted reply whose verifier claims 0xFFFFFFFF bytes. Rounded up to a multiple of
       // four in 32 bits, that length wraps to 0, and the valid link results behind it would then
       // be taken as good.
       for (uint32_t v : {xid, 1u, 0u, 0u, 0xFFFFFFFFu, 0u}) Put32(body, v);
       return Record(body + Vxi11Peer::LinkResults());
     }},
    {"CallDenied",
     [](uint32_t xid) {
       std::string body;
       for (uint32_t v : {xid, 1u, 1u /* denied */, 0u, 0u}) Put32(body, v);
       return Record(body);
     }},
    {"NoRoomForAByte", [](uint32_t xid) { return Record(ReplyBody(xid, Vxi11Peer::LinkResults(0))); }},
    {"RecordOfSixtyMegabytes",
     [](uint32_t xid) {
       std::string wire;
       // Announces a last fragment of 62914560 bytes, although only a short, valid reply follows.
       // The client has to judge the announced length itself.
       Put32(wire, 0x80000000u | (60u << 20));
       return wire + ReplyBody(xid, Vxi11Peer::LinkResults());
     }},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class Vxi11LinkReply : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Vxi11LinkReply, IsRefusedAtOnce) {
  // The read handler is empty, since no link comes about and so no read follows. The reply under
  // test takes the place of the one to the link call.
  Vxi11Peer peer([](int, uint32_t, int, const std::string&) {}, GetParam().reply);
  {
    PeerSession session(peer, 1000);
    // The status must be that of a resource not found, not a time-out: the reply was rejected, not
    // waited for.
    EXPECT_EQ(session.open, visa::VI_ERROR_RSRC_NFOUND);
  }
  peer.Join();
}

INSTANTIATE_TEST_SUITE_P(Transports, Vxi11LinkReply, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vxi11ShortReply, ThatCarriesLessThanItAnnouncesFailsItsOwnRead) {
  Vxi11Peer peer([](int fd, uint32_t xid, int, const std::string& command) {
    if (command == "*OPC?\n") return AnswerOpc(fd, xid);
    std::string results;
    // The words are no error, END, and a length of 100, but only the four bytes "ABC\n" follow.
    // The record itself is whole, so the mismatch shows only when the length is compared with what
    // the record holds.
    for (uint32_t v : {0u, kReasonEnd, 100u}) Put32(results, v);
    SendFragments(fd, ReplyBody(xid, results + "ABC\n"), {});
  });
  {
    PeerSession session(peer, 1000);
    ASSERT_EQ(session.open, visa::VI_SUCCESS);
    std::string text;
    EXPECT_EQ(session.Query("*IDN?", text), visa::VI_ERROR_IO);
    std::string next;
    // The record was read to its end, so the stream is still in step and the same session can go
    // on with the next query.
    EXPECT_EQ(session.Query("*OPC?", next), visa::VI_SUCCESS);
    EXPECT_EQ(next, "1\n");
  }
  peer.Join();
}

}  // namespace
