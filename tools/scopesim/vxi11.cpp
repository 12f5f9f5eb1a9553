// VXI-11 core channel and port mapper over TCP (ONC RPC, record marking).
// One link at a time, like the raw socket's one connection at a time; no
// abort or interrupt channel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "lan.h"

namespace scopesim {
namespace {

constexpr uint32_t kPortMapperProg = 100000;
constexpr uint32_t kCoreProg = 0x0607AF;
constexpr uint32_t kLastFragment = 0x80000000u;
constexpr size_t kMaxCall = 16u << 20;
constexpr uint32_t kMaxRecvSize = 65536;
// A client that stops in the middle of a call is given up after this; a
// port mapper client that asks nothing more, sooner.
constexpr int kCallTimeoutMs = 30000;
constexpr int kPortMapperIdleMs = 2000;

enum AcceptStat : uint32_t { kSuccess = 0, kProgUnavail = 1, kProgMismatch = 2, kProcUnavail = 3, kGarbageArgs = 4 };
enum DeviceError : uint32_t { kNoError = 0, kDeviceNotAccessible = 3, kInvalidLink = 4, kParameterError = 5,
                              kNotSupported = 8, kIoTimeout = 15 };
constexpr uint32_t kFlagTermChar = 128;
constexpr uint32_t kReasonReqCnt = 1, kReasonChr = 2, kReasonEnd = 4;

class Args {
 public:
  explicit Args(const std::vector<uint8_t>& b) : b_(b) {}
  uint32_t U32() {
    if (b_.size() - pos_ < 4) {
      ok = false;
      return 0;
    }
    uint32_t v = (uint32_t{b_[pos_]} << 24) | (uint32_t{b_[pos_ + 1]} << 16) | (uint32_t{b_[pos_ + 2]} << 8) |
                 uint32_t{b_[pos_ + 3]};
    pos_ += 4;
    return v;
  }
  // An opaque or string: offset and length in the call.
  std::pair<size_t, size_t> Opaque() {
    size_t n = U32();
    size_t padded = n + (4 - n % 4) % 4;
    if (!ok || b_.size() - pos_ < padded) {
      ok = false;
      return {0, 0};
    }
    std::pair<size_t, size_t> r{pos_, n};
    pos_ += padded;
    return r;
  }
  bool ok = true;

 private:
  const std::vector<uint8_t>& b_;
  size_t pos_ = 0;
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// A whole call record; false when the peer closed or stalled.
bool ReadRecord(int fd, std::vector<uint8_t>& rec, int idleMs = kCallTimeoutMs) {
  rec.clear();
  while (true) {
    uint8_t m[4];
    if (!RecvExact(fd, m, 4, rec.empty() ? idleMs : kCallTimeoutMs)) return false;
    uint32_t mark = (uint32_t{m[0]} << 24) | (uint32_t{m[1]} << 16) | (uint32_t{m[2]} << 8) | m[3];
    size_t len = mark & ~kLastFragment;
    if (rec.size() + len > kMaxCall) return false;
    size_t had = rec.size();
    rec.resize(had + len);
    if (!RecvExact(fd, rec.data() + had, len, kCallTimeoutMs)) return false;
    if (mark & kLastFragment) return true;
  }
}

// Sends an accepted reply: head then, when given, opaque data (padded).
bool Reply(int fd, uint32_t xid, uint32_t stat, const std::vector<uint8_t>& results, const uint8_t* data = nullptr,
           size_t n = 0) {
  std::vector<uint8_t> head;
  Put32(head, 0);
  for (uint32_t v : {xid, 1u /* reply */, 0u /* accepted */, 0u, 0u /* verifier */, stat}) Put32(head, v);
  head.insert(head.end(), results.begin(), results.end());
  if (data) Put32(head, static_cast<uint32_t>(n));
  static const uint8_t zeros[4] = {};
  size_t pad = data ? (4 - n % 4) % 4 : 0;
  uint32_t mark = kLastFragment | static_cast<uint32_t>(head.size() - 4 + n + pad);
  for (int i = 0; i < 4; ++i) head[static_cast<size_t>(i)] = static_cast<uint8_t>(mark >> (24 - 8 * i));
  return SendBytes(fd, {{head.data(), head.size()}, {data, n}, {zeros, pad}});
}

// The answers the session made and the link has not read yet, and where
// each one ends.
class Answers {
 public:
  void Add(const char* p, size_t n, bool last) {
    out_.append(p, n);
    // An empty answer has nothing to end.
    if (last && out_.size() > (ends_.empty() ? pos_ : ends_.back())) ends_.push_back(out_.size());
  }
  size_t Available() const { return out_.size() - pos_; }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(out_.data()) + pos_; }
  // Bytes through the end of the first answer; 0 while it is still being made.
  size_t AnswerEnd() const { return ends_.empty() ? 0 : ends_.front() - pos_; }
  void Take(size_t n) {
    pos_ += std::min(n, Available());
    while (!ends_.empty() && ends_.front() <= pos_) ends_.pop_front();
    if (pos_ == out_.size()) Clear();
  }
  void Clear() {
    out_.clear();
    pos_ = 0;
    ends_.clear();
  }

 private:
  std::string out_;
  size_t pos_ = 0;
  std::deque<size_t> ends_;  // offsets in out_
};

// Waits up to ms (-1: for ever) for the client's next call; a client that
// has given up on an answer moves on before then.
void AwaitNextCall(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
  }
}

struct Call {
  uint32_t xid = 0, prog = 0, vers = 0, proc = 0;
};

// Parses the call header; args then stand at the procedure's arguments.
bool ParseCall(Args& a, Call& c) {
  c.xid = a.U32();
  uint32_t type = a.U32(), rpcvers = a.U32();
  c.prog = a.U32();
  c.vers = a.U32();
  c.proc = a.U32();
  a.U32();
  a.Opaque();  // credentials
  a.U32();
  a.Opaque();  // verifier
  return a.ok && type == 0 && rpcvers == 2;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

void ServePortMapper(int fd, uint16_t corePort) {
  std::vector<uint8_t> rec;
  while (ReadRecord(fd, rec, kPortMapperIdleMs)) {
    Args a(rec);
    Call c;
    if (!ParseCall(a, c)) return;
    std::vector<uint8_t> res;
    if (c.prog != kPortMapperProg || c.vers != 2) {
      if (!Reply(fd, c.xid, kProgUnavail, res)) return;
      continue;
    }
    uint32_t stat = kSuccess;
    if (c.proc == 3) {  // GETPORT
      uint32_t prog = a.U32(), vers = a.U32(), prot = a.U32();
      a.U32();
      Put32(res, a.ok && prog == kCoreProg && vers == 1 && prot == IPPROTO_TCP ? corePort : 0);
    } else if (c.proc != 0) {
      stat = kProcUnavail;
    }
    if (!Reply(fd, c.xid, stat, res)) return;
  }
}

// One client's link to "inst0" until it closes the connection or the
// session drops it. Commands are taken at once (the reply to device_write
// does not wait for their answers); the session makes the answers in this
// thread and device_read hands them out, END at the end of each.
void ServeCore(int fd, const SessionMaker& makeSession) {
  Answers answers;
  const Session::Send collect = [&answers](const char* p, size_t n, bool last) {
    answers.Add(p, n, last);
    return true;
  };
  std::unique_ptr<Session> session;
  LineFeeder lines;
  bool ended = false;  // the session closed the connection: what it sent still goes out
  uint32_t linkId = 0, nextLink = 1;
  std::vector<uint8_t> rec;
  while (!(ended && answers.Available() == 0) && ReadRecord(fd, rec)) {
    Args a(rec);
    Call c;
    if (!ParseCall(a, c)) return;
    if (ended && c.proc != 12) return;
    std::vector<uint8_t> res;
    if (c.prog != kCoreProg) {
      if (!Reply(fd, c.xid, kProgUnavail, res)) return;
      continue;
    }
    if (c.vers != 1) {
      Put32(res, 1);
      Put32(res, 1);
      if (!Reply(fd, c.xid, kProgMismatch, res)) return;
      continue;
    }
    auto linked = [&](uint32_t lid) { return session && lid == linkId; };
    // Input, answers and answers still being made go.
    auto restart = [&] {
      answers.Clear();
      lines.Clear();
      session = makeSession(collect);
    };
    switch (c.proc) {
      case 0: break;
      case 10: {  // create_link
        a.U32();  // client id
        a.U32();  // lock device
        a.U32();  // lock timeout
        auto [at, n] = a.Opaque();
        std::string device(rec.begin() + static_cast<long>(at), rec.begin() + static_cast<long>(at + n));
        bool known = a.ok && SameIgnoringCase(device, "inst0");
        if (known && !session) restart();
        if (known) linkId = nextLink++;
        for (uint32_t v : {uint32_t{known ? kNoError : kDeviceNotAccessible}, known ? linkId : 0u, 0u, kMaxRecvSize})
          Put32(res, v);
        break;
      }
      case 11: {  // device_write
        uint32_t lid = a.U32();
        a.U32();  // io timeout
        a.U32();  // lock timeout
        a.U32();  // flags: END only ends the message, the stream has its line feeds
        auto [at, n] = a.Opaque();
        if (!a.ok) return;
        if (!linked(lid) || n > kMaxRecvSize) {  // more than the link said it takes
          Put32(res, linked(lid) ? kParameterError : kInvalidLink);
          Put32(res, 0);
          break;
        }
        Put32(res, kNoError);
        Put32(res, static_cast<uint32_t>(n));
        if (!Reply(fd, c.xid, kSuccess, res)) return;
        ended = !lines.Feed(*session, reinterpret_cast<const char*>(rec.data() + at), n);
        continue;
      }
      case 12: {  // device_read
        uint32_t lid = a.U32(), want = a.U32(), ioTimeout = a.U32();
        a.U32();  // lock timeout
        uint32_t flags = a.U32(), term = a.U32();
        if (!a.ok) return;
        if (!linked(lid)) {
          for (uint32_t v : {uint32_t{kInvalidLink}, 0u, 0u}) Put32(res, v);
          break;
        }
        size_t have = answers.Available();
        if (have == 0) {
          // Answers are made as commands come: none will come before the next.
          AwaitNextCall(fd, ioTimeout > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(ioTimeout));
          for (uint32_t v : {uint32_t{kIoTimeout}, 0u, 0u}) Put32(res, v);
          break;
        }
        size_t n = std::min<size_t>(have, want);
        uint32_t reason = n == want ? kReasonReqCnt : 0;
        size_t end = answers.AnswerEnd();
        if (end > 0 && end <= want) {
          n = end;
          reason = kReasonEnd;
        }
        if (flags & kFlagTermChar) {
          const void* t = std::memchr(answers.Data(), static_cast<int>(term & 0xFF), n);
          if (t) {
            size_t at = static_cast<size_t>(static_cast<const uint8_t*>(t) - answers.Data()) + 1;
            if (at < n || !(reason & kReasonEnd)) reason = kReasonChr;
            n = at;
          }
        }
        Put32(res, kNoError);
        Put32(res, reason);
        if (!Reply(fd, c.xid, kSuccess, res, answers.Data(), n)) return;
        answers.Take(n);
        continue;
      }
      case 15: {  // device_clear
        uint32_t lid = a.U32();
        bool ok = linked(lid);
        if (ok) restart();
        Put32(res, ok ? kNoError : kInvalidLink);
        break;
      }
      case 23: {  // destroy_link
        uint32_t lid = a.U32();
        bool ok = linked(lid);
        if (ok) {
          session.reset();
          answers.Clear();
          lines.Clear();
        }
        Put32(res, ok ? kNoError : kInvalidLink);
        break;
      }
      default: Put32(res, kNotSupported); break;
    }
    if (!Reply(fd, c.xid, kSuccess, res)) return;
  }
}

}  // namespace

int RunVxi11(int portMapperListener, const SessionMaker& makeSession) {
  uint16_t corePort = 0;
  const int core = ListenLoopback(0, corePort);
  if (core < 0) {
    std::perror("scopesim: core channel");
    return 1;
  }
  while (true) {
    pollfd p[2] = {{portMapperListener, POLLIN, 0}, {core, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("scopesim: poll");
      return 1;
    }
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      int fd = AcceptClient(p[i].fd);
      if (fd < 0) continue;
      if (i == 0)
        ServePortMapper(fd, corePort);
      else
        ServeCore(fd, makeSession);
      ::close(fd);
    }
  }
}

}  // namespace scopesim
