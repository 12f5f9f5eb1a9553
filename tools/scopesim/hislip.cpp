// HiSLIP server in synchronized mode: one session (its synchronous and
// asynchronous connection) at a time, sub-address "hislip0". Answers carry
// the message id of the last command received.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lan.h"

namespace scopesim {
namespace {

enum Type : uint8_t {
  kInitialize = 0,
  kInitializeResponse = 1,
  kFatalError = 2,
  kData = 6,
  kDataEnd = 7,
  kDeviceClearComplete = 8,
  kDeviceClearAcknowledge = 9,
  kAsyncMaximumMessageSize = 15,
  kAsyncMaximumMessageSizeResponse = 16,
  kAsyncInitialize = 17,
  kAsyncInitializeResponse = 18,
  kAsyncDeviceClear = 19,
  kAsyncStatusQuery = 21,
  kAsyncStatusResponse = 22,
  kAsyncDeviceClearAcknowledge = 23,
};
enum FatalCode : uint8_t { kPoorlyFormedHeader = 1, kInvalidInitSequence = 3 };

constexpr size_t kHeader = 16;
constexpr uint16_t kProtocolVersion = 0x0100;
constexpr uint16_t kVendorId = ('S' << 8) | 'S';
constexpr uint64_t kServerMax = 65536;  // the largest message taken
constexpr int kHandshakeMs = 5000;

struct Message {
  uint8_t type = 0, control = 0;
  uint32_t param = 0;
  std::vector<uint8_t> payload;
};

uint64_t GetBE(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

bool SendMessage(int fd, uint8_t type, uint8_t control, uint32_t param, const uint8_t* p = nullptr, size_t n = 0) {
  uint8_t h[kHeader] = {'H', 'S', type, control};
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<uint8_t>(param >> (24 - 8 * i));
  for (int i = 0; i < 8; ++i) h[8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(n) >> (56 - 8 * i));
  return SendBytes(fd, {{h, kHeader}, {p, n}});
}

bool Fatal(int fd, uint8_t code, const std::string& text) {
  SendMessage(fd, kFatalError, code, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return false;
}

// Whole messages as they come in on one connection.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}
  // Takes in what has come; false when the peer closed.
  bool Pump() {
    uint8_t buf[65536];
    ssize_t r = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (r > 0) {
      in_.insert(in_.end(), buf, buf + r);
      return true;
    }
    return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  // The next whole message; bad set when the bytes are not HiSLIP.
  bool Next(Message& m, bool& bad) {
    bad = false;
    if (in_.size() < kHeader) return false;
    if (in_[0] != 'H' || in_[1] != 'S') {
      bad = true;
      return false;
    }
    uint64_t n = GetBE(in_.data() + 8, 8);
    if (n > kServerMax) {
      bad = true;
      return false;
    }
    if (in_.size() < kHeader + n) return false;
    m.type = in_[2];
    m.control = in_[3];
    m.param = static_cast<uint32_t>(GetBE(in_.data() + 4, 4));
    m.payload.assign(in_.begin() + kHeader, in_.begin() + static_cast<long>(kHeader + n));
    in_.erase(in_.begin(), in_.begin() + static_cast<long>(kHeader + n));
    return true;
  }
  // A whole message of this type has come and waits to be taken.
  bool Holds(uint8_t type) const {
    for (size_t at = 0; in_.size() - at >= kHeader && in_[at] == 'H' && in_[at + 1] == 'S';) {
      uint64_t n = GetBE(in_.data() + at + 8, 8);
      if (n > kServerMax || in_.size() - at - kHeader < n) return false;
      if (in_[at + 2] == type) return true;
      at += kHeader + static_cast<size_t>(n);
    }
    return false;
  }
  // Waits (bounded) for one whole message.
  bool Await(Message& m) {
    bool bad = false;
    for (int rounds = 0; rounds < 100; ++rounds) {
      if (Next(m, bad)) return true;
      if (bad) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kHandshakeMs) <= 0 || !Pump()) return false;
    }
    return false;
  }

 private:
  int fd_;
  std::vector<uint8_t> in_;
};

// One session's two connections. Commands go to a Session in this thread;
// each piece it answers goes out at once as Data, the end of an answer as
// DataEnd.
class Conversation {
 public:
  Conversation(int sync, int async, const SessionMaker& makeSession)
      : sync_(sync), async_(async), syncIn_(sync), asyncIn_(async), makeSession_(makeSession),
        session_(makeSession(Sender())) {}

  // Until either connection closes or the session drops it.
  void Run() {
    while (true) {
      pollfd p[2] = {{sync_, POLLIN, 0}, {async_, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && !(syncIn_.Pump() && OnSync())) return;
      if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) && !asyncIn_.Pump()) return;
      // Also what came in while an answer was being made.
      if (!OnAsync()) return;
    }
  }

 private:
  bool OnSync() {
    Message m;
    bool bad = false;
    while (syncIn_.Next(m, bad)) {
      if (m.type == kData || m.type == kDataEnd) {
        answerId_ = m.param;
        // Between a device clear and its completion the input goes.
        if (!clearing_ && !lines_.Feed(*session_, reinterpret_cast<const char*>(m.payload.data()), m.payload.size()))
          return false;
      } else if (m.type == kDeviceClearComplete) {
        clearing_ = false;
        if (!SendMessage(sync_, kDeviceClearAcknowledge, 0, 0)) return false;
      }
    }
    return !bad || Fatal(sync_, kPoorlyFormedHeader, "poorly formed message header");
  }

  bool OnAsync() {
    Message m;
    bool bad = false;
    while (asyncIn_.Next(m, bad)) {
      bool ok = true;
      if (m.type == kAsyncMaximumMessageSize && m.payload.size() == 8) {
        clientMax_ = std::max<uint64_t>(GetBE(m.payload.data(), 8), 1);
        uint8_t ours[8];
        for (int i = 0; i < 8; ++i) ours[i] = static_cast<uint8_t>(kServerMax >> (56 - 8 * i));
        ok = SendMessage(async_, kAsyncMaximumMessageSizeResponse, 0, 0, ours, 8);
      } else if (m.type == kAsyncDeviceClear) {
        // Input, answers and answers still being made go; nothing is
        // answered until the client completes the clear.
        clearing_ = true;
        lines_.Clear();
        session_ = makeSession_(Sender());
        ok = SendMessage(async_, kAsyncDeviceClearAcknowledge, 0, 0);
      } else if (m.type == kAsyncStatusQuery) {
        ok = SendMessage(async_, kAsyncStatusResponse, 0, 0);
      }
      if (!ok) return false;
    }
    return !bad || Fatal(async_, kPoorlyFormedHeader, "poorly formed message header");
  }

  Session::Send Sender() {
    return [this](const char* p, size_t n, bool last) { return Answer(p, n, last); };
  }

  // A piece of an answer, sent in messages the client takes. An answer made
  // while a device clear was asked for is dropped: the clear is taken in
  // once the session is done with the command.
  bool Answer(const char* p, size_t n, bool last) {
    asyncIn_.Pump();  // a closed channel is seen by the next poll
    if (clearing_ || asyncIn_.Holds(kAsyncDeviceClear) || (n == 0 && !last)) return true;
    do {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(n, clientMax_));
      n -= piece;
      if (!SendMessage(sync_, last && n == 0 ? kDataEnd : kData, 0, answerId_, reinterpret_cast<const uint8_t*>(p),
                       piece))
        return false;
      p += piece;
    } while (n > 0);
    return true;
  }

  int sync_, async_;
  Reader syncIn_, asyncIn_;
  const SessionMaker& makeSession_;
  std::unique_ptr<Session> session_;
  LineFeeder lines_;
  uint32_t answerId_ = 0xFFFFFF00u;
  uint64_t clientMax_ = kServerMax;
  bool clearing_ = false;
};

bool SameIgnoringCase(const std::vector<uint8_t>& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](uint8_t x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

int RunHislip(int listener, const SessionMaker& makeSession) {
  uint16_t sessionId = 0;
  while (true) {
    int sync = AcceptClient(listener);
    if (sync < 0) {
      if (errno == EINTR) continue;
      std::perror("scopesim: accept");
      return 1;
    }
    Reader in(sync);
    Message m;
    if (!in.Await(m) || m.type != kInitialize) {
      Fatal(sync, kInvalidInitSequence, "Initialize expected");
      ::close(sync);
      continue;
    }
    if (!SameIgnoringCase(m.payload, "hislip0")) {
      Fatal(sync, kInvalidInitSequence, "unknown sub-address " + std::string(m.payload.begin(), m.payload.end()));
      ::close(sync);
      continue;
    }
    ++sessionId;
    SendMessage(sync, kInitializeResponse, 0 /* synchronized */, (uint32_t{kProtocolVersion} << 16) | sessionId);
    int async = -1;
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, kHandshakeMs) > 0) async = AcceptClient(listener);
    Reader asyncIn(async);
    if (async < 0 || !asyncIn.Await(m) || m.type != kAsyncInitialize || (m.param & 0xFFFF) != sessionId) {
      if (async >= 0) Fatal(async, kInvalidInitSequence, "AsyncInitialize of this session expected");
    } else if (SendMessage(async, kAsyncInitializeResponse, 0, kVendorId)) {
      Conversation(sync, async, makeSession).Run();
    }
    if (async >= 0) ::close(async);
    ::close(sync);
  }
}

}  // namespace scopesim
