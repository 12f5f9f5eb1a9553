#include "platform/visa/visa.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/visa/channel.h"
#include "platform/visa/hislip.h"
#include "platform/visa/resources.h"
#include "platform/visa/vendor.h"
#include "platform/visa/vxi11.h"

namespace platform::visa {
namespace {

constexpr uint32_t kDefaultTimeoutMs = 2000;
constexpr size_t kReadChunk = 65536;
// An answer line longer than this is a runaway instrument, not an answer.
constexpr uint64_t kMaxLineBytes = 64ull << 20;
constexpr size_t kNumberLineChars = 65536;

// What the instrument still owes of answers that reads gave up on: the rest
// of the one begun (a line to its line feed, or a block's header, bytes and
// line feed) and then whole answers it has not started yet. Every byte that
// arrives before the next answer is passed through here first.
struct OwedAnswers {
  enum class Part { None, Start, Line, Count, Digits, Data, End } part = Part::None;
  uint64_t whole = 0;  // answers not yet begun, after the current part
  int digits = 0;      // header digits still to come
  uint64_t left = 0;   // the block's length so far, then its bytes still to come

  bool Any() const { return part != Part::None || whole > 0; }

  // The device ended a message (END): the owed answer under way ends with
  // it; a message with no bytes at all is a whole answer.
  void EndMessage(bool empty) {
    if (part != Part::None) part = Part::None;
    else if (empty && whole > 0) --whole;
  }

  // Takes the bytes of owed answers from the front of p; returns how many.
  size_t Take(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (part == Part::None) {
        if (whole == 0) break;
        --whole;
        part = Part::Start;
      }
      const uint8_t b = p[i];
      switch (part) {
        case Part::Start:
          if (b == ' ' || b == '\t' || b == '\r') {
            ++i;
          } else if (b == '#') {
            ++i;
            part = Part::Count;
          } else {
            part = Part::Line;
          }
          break;
        case Part::Line: {
          const void* lf = std::memchr(p + i, '\n', n - i);
          i = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - p) + 1 : n;
          if (lf) part = Part::None;
          break;
        }
        case Part::Count:
          ++i;
          if (b > '0' && b <= '9') {
            digits = b - '0';
            left = 0;
            part = Part::Digits;
          } else {
            part = b == '\n' ? Part::None : Part::Line;  // indefinite or malformed: to the line feed
          }
          break;
        case Part::Digits:
          ++i;
          if (b < '0' || b > '9') {
            part = b == '\n' ? Part::None : Part::Line;
          } else {
            left = left * 10 + static_cast<uint64_t>(b - '0');
            if (--digits == 0) part = left > 0 ? Part::Data : Part::End;
          }
          break;
        case Part::Data: {
          const auto t = static_cast<size_t>(std::min<uint64_t>(left, n - i));
          i += t;
          left -= t;
          if (left == 0) part = Part::End;
          break;
        }
        case Part::End:
          if (b == '\n') ++i;
          part = Part::None;
          break;
        case Part::None: break;
      }
    }
    return i;
  }
};

struct Session {
  bool isRM = false;
  ViSession parent = 0;
  std::vector<ViSession> children;
  std::shared_ptr<VendorLibrary> lib;  // set for sessions of a vendor library
  VendorLibrary::Handle native = 0;
  std::unique_ptr<Channel> ch;  // instrument sessions

  // Bytes received and not yet taken by a read.
  std::vector<uint8_t> buf;
  size_t pos = 0, len = 0;
  // The device ended its message (END) after buf[len - 1].
  bool endPending = false;
  // What the instrument still owes of answers that reads gave up on.
  OwedAnswers owed;
  bool timedOut = false;  // a read gave up since the last write
  // The channel handed over bytes together with a time-out: the next wait
  // that finds nothing new fails at once.
  bool timeoutAfterBytes = false;

  // Detail of the last failure, added to its description.
  ViStatus lastStatus = VI_SUCCESS;
  std::string lastDetail;

  ViStatus Fail(ViStatus s, std::string detail) {
    lastStatus = s;
    lastDetail = std::move(detail);
    return s;
  }

  size_t Buffered() const { return len - pos; }
  // Every byte of the message is taken and its END is next.
  bool AtEnd() const { return pos == len && endPending; }

  // Makes at least one byte buffered, or the END after the bytes taken.
  ViStatus Fill() {
    if (pos < len || endPending) return VI_SUCCESS;
    if (buf.size() < kReadChunk) buf.resize(kReadChunk);
    pos = len = 0;
    if (timeoutAfterBytes) {
      timeoutAfterBytes = false;
      timedOut = true;
      return VI_ERROR_TMO;
    }
    size_t got = 0;
    ViStatus s = ch->ReadSome(buf.data(), buf.size(), got);
    if (s == VI_ERROR_TMO && got > 0) {
      timeoutAfterBytes = true;
      s = VI_SUCCESS;
    }
    if (s < 0) {
      if (s == VI_ERROR_TMO) timedOut = true;
      return s;
    }
    len = got;
    endPending = ch->EndedMessage();
    return VI_SUCCESS;
  }

  // A read gave up. When nothing of its answer had come, the whole answer
  // is still owed on a channel that delivers late answers: it must never be
  // taken for the answer to a later command.
  void GaveUp(uint64_t taken) {
    if (taken == 0 && ch->DeliversLateAnswers()) ++owed.whole;
  }

  // Reads up to and including the next line feed, or up to the END of the
  // message when that comes first, handing every piece to sink. total
  // counts the bytes taken; lineFeed tells whether a line feed ended them.
  template <typename Sink>
  ViStatus ReadLine(Sink&& sink, uint64_t& total, bool* lineFeed = nullptr) {
    while (true) {
      ViStatus s = Fill();
      if (s < 0) return s;
      if (AtEnd()) {
        endPending = false;
        if (lineFeed) *lineFeed = false;
        return VI_SUCCESS;
      }
      const uint8_t* p = buf.data() + pos;
      size_t n = Buffered();
      const void* lf = std::memchr(p, '\n', n);
      size_t take = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - p) + 1 : n;
      sink(p, take);
      pos += take;
      total += take;
      if (lf) {
        if (AtEnd()) endPending = false;  // the END that came with the line feed
        if (lineFeed) *lineFeed = true;
        return VI_SUCCESS;
      }
      if (total > kMaxLineBytes) return Fail(VI_ERROR_IO, "answer without end");
    }
  }

  // Drops what is owed of earlier answers before a new read, waiting for it.
  ViStatus DropRest() {
    while (owed.Any()) {
      ViStatus s = Fill();
      if (s < 0) return s;
      const bool empty = Buffered() == 0;
      pos += owed.Take(buf.data() + pos, Buffered());
      if (AtEnd()) {
        endPending = false;
        owed.EndMessage(empty);
      }
    }
    return VI_SUCCESS;
  }

  // Before a write: nothing that arrived unasked may pass for the answer to
  // the new command.
  ViStatus DiscardInput() {
    owed.Take(buf.data() + pos, Buffered());
    pos = len = 0;
    endPending = false;
    timeoutAfterBytes = false;
    if (timedOut) {
      timedOut = false;
      if (ch->AnswerInterrupted()) owed = OwedAnswers{};
    }
    // Bounded, so an instrument that never stops talking cannot hold us.
    uint8_t scratch[16384];
    for (uint64_t dropped = 0; dropped < kMaxLineBytes;) {
      size_t got = 0;
      ViStatus s = ch->ReadAvailable(scratch, sizeof scratch, got);
      if (s < 0) return s;
      if (got == 0) break;
      owed.Take(scratch, got);
      dropped += got;
    }
    return VI_SUCCESS;
  }
};

struct Globals {
  std::map<ViSession, std::unique_ptr<Session>> sessions;
  ViSession next = 1;
  std::vector<std::string> candidates = DefaultLibraryCandidates();
  bool libTried = false;
  std::shared_ptr<VendorLibrary> lib;
  UsbRoots usb;
  std::function<int(const std::string&)> opener;
  uint16_t portMapperPort = kPortMapperPort;
};

Globals& G() {
  static Globals g;
  return g;
}

Session* Find(ViSession s) {
  auto it = G().sessions.find(s);
  return it == G().sessions.end() ? nullptr : it->second.get();
}

Session* FindInstr(ViSession s) {
  Session* x = Find(s);
  return x && !x->isRM && x->ch ? x : nullptr;
}

ViSession Add(std::unique_ptr<Session> s) {
  Globals& g = G();
  while (g.next <= 0 || g.sessions.count(g.next)) g.next = g.next <= 0 ? 1 : g.next + 1;
  ViSession h = g.next++;
  g.sessions[h] = std::move(s);
  return h;
}

const char* StandardText(ViStatus s) {
  switch (s) {
    case VI_SUCCESS: return "Operation completed successfully.";
    case VI_SUCCESS_TERM_CHAR: return "The termination character was read.";
    case VI_SUCCESS_MAX_CNT: return "The number of bytes read equals the count asked for.";
    case VI_ERROR_SYSTEM_ERROR: return "Unknown system error.";
    case VI_ERROR_INV_OBJECT: return "The session or object reference is not valid.";
    case VI_ERROR_RSRC_NFOUND: return "The resource is not present in the system.";
    case VI_ERROR_INV_RSRC_NAME: return "The resource name could not be understood.";
    case VI_ERROR_TMO: return "Timeout expired before the operation completed.";
    case VI_ERROR_NSUP_ATTR: return "The attribute is not supported by this session.";
    case VI_ERROR_NSUP_ATTR_STATE: return "The attribute value is not supported.";
    case VI_ERROR_ALLOC: return "Not enough memory for the operation.";
    case VI_ERROR_INV_MASK: return "The buffer mask is not valid.";
    case VI_ERROR_IO: return "An input/output error occurred.";
    case VI_ERROR_INV_FMT: return "The instrument's answer does not have the expected format.";
    case VI_ERROR_USER_BUF: return "The data block is longer than the receive buffer; it was discarded.";
    case VI_ERROR_RSRC_BUSY: return "The resource is in use.";
    case VI_ERROR_LIBRARY_NFOUND:
      return "This kind of resource needs a vendor VISA library, and none is installed.";
    case VI_ERROR_CONN_LOST: return "The connection to the instrument was lost.";
    default: return nullptr;
  }
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

void EnsureLibraryTried() {
  Globals& g = G();
  if (g.libTried) return;
  g.libTried = true;
  g.lib = LoadVendorLibrary(g.candidates);
}

ViStatus OpenBuiltin(Session& rm, const std::string& resource, uint32_t openTimeoutMs,
                     std::unique_ptr<Channel>& ch) {
  ParsedResource r = ParseResource(resource);
  switch (r.kind) {
    case ResourceKind::TcpipSocket: {
      ViStatus s = VI_SUCCESS;
      std::string detail;
      ch = ConnectTcp(r.tcpip.host, r.tcpip.port, openTimeoutMs, kDefaultTimeoutMs, s, detail);
      return ch ? VI_SUCCESS : rm.Fail(s, detail);
    }
    case ResourceKind::TcpipVxi11: {
      ViStatus s = VI_SUCCESS;
      std::string detail;
      ch = OpenVxi11(r.tcpip.host, r.tcpip.device, G().portMapperPort, openTimeoutMs, kDefaultTimeoutMs, s, detail);
      return ch ? VI_SUCCESS : rm.Fail(s, detail);
    }
    case ResourceKind::TcpipHislip: {
      ViStatus s = VI_SUCCESS;
      std::string detail;
      ch = OpenHislip(r.tcpip.host, r.tcpip.port, r.tcpip.device, openTimeoutMs, kDefaultTimeoutMs, s, detail);
      return ch ? VI_SUCCESS : rm.Fail(s, detail);
    }
    case ResourceKind::UsbInstr: {
      Globals& g = G();
      auto node = FindUsbtmcNode(r.usb, g.usb.sysfs, g.usb.dev);
      if (!node)
        return rm.Fail(VI_ERROR_RSRC_NFOUND, "no usbtmc device " + Hex(r.usb.vendor) + ":" + Hex(r.usb.product) +
                                                 " with serial " + r.usb.serial);
      int fd = g.opener ? g.opener(*node) : ::open(node->c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) {
        int err = errno;
        return rm.Fail(err == EBUSY ? VI_ERROR_RSRC_BUSY : VI_ERROR_RSRC_NFOUND,
                       "cannot open " + *node + ": " + std::strerror(err));
      }
      ch = MakeUsbtmcChannel(fd, kDefaultTimeoutMs);
      return VI_SUCCESS;
    }
    case ResourceKind::Other: return rm.Fail(VI_ERROR_LIBRARY_NFOUND, resource);
    case ResourceKind::Invalid: break;
  }
  return rm.Fail(VI_ERROR_INV_RSRC_NAME, resource + "; expected " + r.expected);
}

}  // namespace

std::vector<std::string> DefaultLibraryCandidates() {
  return {"libvisa.so", "libvisa.so.0", "librsvisa.so", "libiovisa.so", "libiovisa.so.0", "libvisa32.so"};
}

void SetLibraryCandidates(std::vector<std::string> candidates) {
  Globals& g = G();
  g.candidates = std::move(candidates);
  g.libTried = false;
  g.lib.reset();  // sessions keep their own reference
}

std::string VendorLibraryPath() {
  EnsureLibraryTried();
  return G().lib ? G().lib->path : std::string();
}

void SetUsbRoots(UsbRoots roots) { G().usb = std::move(roots); }
void SetPortMapperPort(uint16_t port) { G().portMapperPort = port; }
void SetDeviceOpener(std::function<int(const std::string&)> opener) { G().opener = std::move(opener); }

ViStatus OpenDefaultRM(ViSession& rm) {
  rm = 0;
  EnsureLibraryTried();
  auto s = std::make_unique<Session>();
  s->isRM = true;
  if (auto lib = G().lib) {
    VendorLibrary::Handle native = 0;
    ViStatus st = lib->viOpenDefaultRM(&native);
    if (st < 0) return st;
    s->lib = lib;
    s->native = native;
  }
  rm = Add(std::move(s));
  return VI_SUCCESS;
}

ViStatus Open(ViSession rm, const std::string& resource, uint32_t accessMode, uint32_t openTimeoutMs,
              ViSession& vi) {
  vi = 0;
  Session* r = Find(rm);
  if (!r || !r->isRM) return VI_ERROR_INV_OBJECT;
  auto s = std::make_unique<Session>();
  s->parent = rm;
  ViStatus st = VI_SUCCESS;
  if (r->lib) {
    VendorLibrary::Handle native = 0;
    st = r->lib->viOpen(r->native, resource.c_str(), accessMode, openTimeoutMs, &native);
    if (st < 0) return st;
    // A socket has no end-of-message of its own: without the termination
    // character a vendor library reads until its count or its time-out.
    const bool socket = ParseResource(resource).kind == ResourceKind::TcpipSocket;
    if (socket) {
      ViStatus t = r->lib->viSetAttribute(native, VI_ATTR_TERMCHAR, '\n');
      if (t >= 0) t = r->lib->viSetAttribute(native, VI_ATTR_TERMCHAR_EN, 1);
      if (t < 0) {
        r->lib->viClose(native);
        return t;
      }
    }
    s->lib = r->lib;
    s->native = native;
    s->ch = MakeVendorChannel(r->lib, native, socket);
  } else {
    st = OpenBuiltin(*r, resource, openTimeoutMs, s->ch);
    if (st < 0) return st;
  }
  vi = Add(std::move(s));
  r->children.push_back(vi);
  return st;
}

ViStatus Close(ViSession session) {
  Session* s = Find(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  std::vector<ViSession> children = s->children;
  for (ViSession c : children) Close(c);
  if (Session* p = Find(s->parent)) {
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), session), ch.end());
  }
  ViStatus st = VI_SUCCESS;
  auto lib = s->lib;
  VendorLibrary::Handle native = s->native;
  s->ch.reset();
  G().sessions.erase(session);
  if (lib) st = lib->viClose(native);
  return st;
}

ViStatus SetAttribute(ViSession session, uint32_t attribute, uint64_t value) {
  Session* s = Find(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  if (s->lib && s->isRM) return s->lib->viSetAttribute(s->native, attribute, static_cast<uintptr_t>(value));
  if (attribute != VI_ATTR_TMO_VALUE || !s->ch) return VI_ERROR_NSUP_ATTR;
  if (value > 0xFFFFFFFFull) return VI_ERROR_NSUP_ATTR_STATE;
  return s->ch->SetTimeout(static_cast<uint32_t>(value));
}

ViStatus StatusDesc(ViSession session, ViStatus status, std::string& description) {
  Session* s = Find(session);
  if (s && s->lib) {
    ViStatus st = VI_SUCCESS;
    if (s->ch) {
      st = s->ch->StatusDesc(status, description);
    } else {
      char buf[256] = {};
      st = s->lib->viStatusDesc(s->native, status, buf);
      buf[255] = '\0';
      description = buf;
    }
    if (st >= 0) return st;
  }
  const char* text = StandardText(status);
  description = text ? text : "Unknown status code " + Hex(static_cast<uint32_t>(status)) + ".";
  if (s && s->lastStatus == status && !s->lastDetail.empty()) description += " (" + s->lastDetail + ")";
  else if (std::string said = s && s->ch ? s->ch->FailureDetail(status) : ""; !said.empty())
    description += " (" + said + ")";
  if (description.size() > kDescMax) description.resize(kDescMax);
  return VI_SUCCESS;
}

ViStatus Flush(ViSession session, uint16_t mask) {
  Session* s = FindInstr(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  s->ch->BeginOperation();
  constexpr uint16_t kKnown = VI_READ_BUF | VI_WRITE_BUF | VI_READ_BUF_DISCARD | VI_WRITE_BUF_DISCARD |
                              VI_IO_IN_BUF | VI_IO_OUT_BUF | VI_IO_IN_BUF_DISCARD | VI_IO_OUT_BUF_DISCARD;
  if (mask == 0 || (mask & ~kKnown)) return VI_ERROR_INV_MASK;
  if (ViStatus st = s->ch->Flush(mask); st < 0) return st;
  // Writes are never held back here, so only the read side has work.
  if (mask & (VI_READ_BUF | VI_READ_BUF_DISCARD | VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD)) {
    ViStatus st = s->DiscardInput();
    if (st < 0) return st;
  }
  return VI_SUCCESS;
}

ViStatus WriteText(ViSession session, std::string_view text) {
  Session* s = FindInstr(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  s->ch->BeginOperation();
  ViStatus st = s->DiscardInput();
  if (st < 0) return st;
  return s->ch->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

ViStatus ReadText(ViSession session, std::string& text, size_t maxChars) {
  text.clear();
  Session* s = FindInstr(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  s->ch->BeginOperation();
  ViStatus st = s->DropRest();
  uint64_t total = 0;
  if (st >= 0)
    st = s->ReadLine(
        [&](const uint8_t* p, size_t n) {
          size_t room = maxChars - text.size();
          text.append(reinterpret_cast<const char*>(p), std::min(room, n));
        },
        total);
  if (st < 0) {
    if (total > 0) s->owed.part = OwedAnswers::Part::Line;
    s->GaveUp(total);
  }
  return st;
}

ViStatus ReadDoubles(ViSession session, double* dest, int32_t& count) {
  int32_t room = std::max<int32_t>(count, 0);
  count = 0;
  std::string line;
  ViStatus st = ReadText(session, line, kNumberLineChars);
  if (st < 0) return st;
  size_t start = 0;
  while (count < room && start <= line.size()) {
    size_t comma = line.find(',', start);
    std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t b = field.find_first_not_of(" \t\r\n");
    size_t e = field.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) break;
    field = field.substr(b, e - b + 1);
    if (field[0] == '+') field.erase(0, 1);
    double v = 0;
    auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || p != field.data() + field.size() || !std::isfinite(v)) break;
    dest[count++] = v;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return VI_SUCCESS;
}

ViStatus ReadBlock(ViSession session, uint8_t* dest, int32_t& count) {
  const uint64_t room = static_cast<uint64_t>(std::max<int32_t>(count, 0));
  count = 0;
  Session* s = FindInstr(session);
  if (!s) return VI_ERROR_INV_OBJECT;
  s->ch->BeginOperation();
  using Part = OwedAnswers::Part;
  // A read that gives up leaves the rest of its answer owed; one whose
  // message ended before a block leaves nothing.
  auto gaveUp = [&](ViStatus st, Part part, int digits = 0, uint64_t left = 0) {
    if (st == VI_ERROR_INV_FMT) return st;
    if (part == Part::None) {
      s->GaveUp(0);
    } else {
      s->owed.part = part;
      s->owed.digits = digits;
      s->owed.left = left;
    }
    return st;
  };
  ViStatus st = s->DropRest();
  if (st < 0) return gaveUp(st, Part::None);

  auto next = [&](uint8_t& b) {
    ViStatus r = s->Fill();
    if (r >= 0 && s->AtEnd()) {
      s->endPending = false;
      return s->Fail(VI_ERROR_INV_FMT, "no data block in the answer");
    }
    if (r >= 0) b = s->buf[s->pos++];
    return r;
  };
  // A malformed header: drop the rest of its line.
  auto malformed = [&](uint8_t b) {
    if (b != '\n') s->owed.part = Part::Line;
    return s->Fail(VI_ERROR_INV_FMT, "no data block in the answer");
  };
  uint8_t b = 0;
  do {
    if ((st = next(b)) < 0) return gaveUp(st, Part::None);
  } while (b == ' ' || b == '\t');
  if (b != '#') return malformed(b);
  if ((st = next(b)) < 0) return gaveUp(st, Part::Count);
  if (b < '0' || b > '9') return malformed(b);
  int digits = b - '0';

  if (digits == 0) {  // indefinite length: up to the line feed
    uint64_t total = 0, stored = 0;
    bool lineFeed = true;
    st = s->ReadLine(
        [&](const uint8_t* p, size_t n) {
          size_t keep = static_cast<size_t>(std::min<uint64_t>(n, room - stored));
          std::memcpy(dest + stored, p, keep);
          stored += keep;
        },
        total, &lineFeed);
    if (st < 0) return gaveUp(st, Part::Line);
    const uint64_t data = lineFeed ? total - 1 : total;  // the line feed is not data
    stored = std::min(stored, data);
    if (data > room) return s->Fail(VI_ERROR_USER_BUF, std::to_string(data) + " bytes");
    count = static_cast<int32_t>(stored);
    return VI_SUCCESS;
  }

  uint64_t length = 0;
  for (int i = 0; i < digits; ++i) {
    if ((st = next(b)) < 0) return gaveUp(st, Part::Digits, digits - i, length);
    if (b < '0' || b > '9') return malformed(b);
    length = length * 10 + static_cast<uint64_t>(b - '0');
  }

  if (length > room) {
    // Read the whole block and drop it, so the next answer starts clean.
    s->owed.part = Part::Data;
    s->owed.left = length;
    if ((st = s->DropRest()) < 0) return st;
    return s->Fail(VI_ERROR_USER_BUF, std::to_string(length) + " bytes for room of " + std::to_string(room));
  }

  uint64_t done = std::min<uint64_t>(s->Buffered(), length);
  std::memcpy(dest, s->buf.data() + s->pos, static_cast<size_t>(done));
  s->pos += static_cast<size_t>(done);
  // Whether END came right after the block.
  bool endAfter = s->AtEnd();
  if (s->Buffered() == 0) s->endPending = false;
  while (done < length) {
    size_t got = 0;
    st = s->ch->ReadSome(dest + done, static_cast<size_t>(length - done), got);
    done += std::min<uint64_t>(got, length - done);  // kept also when a time-out came with them
    endAfter = s->ch->EndedMessage();
    if (st < 0) {
      if (st == VI_ERROR_TMO) s->timedOut = true;
      if (done == length) {  // all of it came, the line feed is still to come
        if (!endAfter) s->owed.part = Part::End;
        count = static_cast<int32_t>(length);
        return VI_SUCCESS;
      }
      count = static_cast<int32_t>(done);
      return gaveUp(st, Part::Data, 0, length - done);
    }
  }
  count = static_cast<int32_t>(length);
  // An END right after the block ends the answer; otherwise its line feed
  // does (with the END that may come with it). Anything else stays for the
  // discard.
  if (endAfter) return VI_SUCCESS;
  if (s->Fill() >= 0 && s->Buffered() > 0 && s->buf[s->pos] == '\n') ++s->pos;
  if (s->AtEnd()) s->endPending = false;
  return VI_SUCCESS;
}

int OpenSessionCount() { return static_cast<int>(G().sessions.size()); }

void ResetVisa() {
  Globals& g = G();
  std::vector<ViSession> roots;
  for (auto& [h, s] : g.sessions)
    if (!s->parent) roots.push_back(h);
  for (ViSession h : roots) Close(h);
  while (!g.sessions.empty()) Close(g.sessions.begin()->first);
  g.next = 1;
  g.candidates = DefaultLibraryCandidates();
  g.libTried = false;
  g.lib.reset();
  g.usb = UsbRoots{};
  g.opener = nullptr;
  g.portMapperPort = kPortMapperPort;
  SetHostLookup(nullptr);
}

}  // namespace platform::visa
