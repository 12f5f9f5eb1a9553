#include "platform/visa/vxi11.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/visa/message_channel.h"

namespace platform::visa {
namespace {

constexpr uint32_t kPortMapperProg = 100000;
constexpr uint32_t kPortMapperVers = 2;
constexpr uint32_t kGetPort = 3;
constexpr uint32_t kProtoTcp = 6;

constexpr uint32_t kCoreProg = 0x0607AF;
constexpr uint32_t kCoreVers = 1;
constexpr uint32_t kCreateLink = 10;
constexpr uint32_t kDeviceWrite = 11;
constexpr uint32_t kDeviceRead = 12;
constexpr uint32_t kDeviceClear = 15;
constexpr uint32_t kDestroyLink = 23;

constexpr uint32_t kFlagEnd = 8;
constexpr uint32_t kReasonEnd = 4;
constexpr int32_t kErrLocked = 11;
constexpr int32_t kErrInvalidLink = 4;
constexpr int32_t kErrIoTimeout = 15;

constexpr uint32_t kLastFragment = 0x80000000u;
// Results read whole (those of every call but device_read, whose data goes
// straight to the reader) are a few words: a longer reply is not one of ours.
constexpr size_t kMaxRecord = 64u << 10;
// The longest verifier a reply may carry.
constexpr uint32_t kMaxVerifier = 400;
// Reads ask for at least this much, so that a waveform block comes in one
// reply however little room the first read has.
constexpr size_t kMinReadRequest = 1u << 20;
constexpr size_t kMaxReadRequest = 0x7FFFFFFF;
// Unlinking at close waits no longer than this.
constexpr uint32_t kCloseTimeoutMs = 500;

uint32_t LoadBE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// XDR encoding of a call's arguments.
class XdrOut {
 public:
  void U32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    bytes.insert(bytes.end(), b, b + 4);
  }
  void Opaque(const uint8_t* p, size_t n) {
    U32(static_cast<uint32_t>(n));
    bytes.insert(bytes.end(), p, p + n);
    bytes.resize(bytes.size() + (4 - n % 4) % 4, 0);
  }
  void String(const std::string& s) { Opaque(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  std::vector<uint8_t> bytes;
};

// XDR decoding of a reply; ok turns false at the first read past its end.
class XdrIn {
 public:
  XdrIn() = default;
  XdrIn(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint32_t U32() {
    if (n_ - pos_ < 4 || pos_ > n_) {
      ok = false;
      return 0;
    }
    uint32_t v = LoadBE(p_ + pos_);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Opaque(const uint8_t*& data, size_t& len) {
    len = U32();
    size_t padded = len + (4 - len % 4) % 4;
    if (!ok || padded < len || n_ - pos_ < padded) {
      ok = false;
      len = 0;
      data = nullptr;
      return;
    }
    data = p_ + pos_;
    pos_ += padded;
  }
  bool ok = true;

 private:
  const uint8_t* p_ = nullptr;
  size_t n_ = 0, pos_ = 0;
};

// Calls of one RPC program over one TCP connection. Replies are matched by
// transaction id, so a late reply to a call given up on is passed over. A
// reply is read as a stream: its head first, then its results, which a
// large answer's data leaves straight into the reader's buffer.
class RpcLink {
 public:
  RpcLink(std::unique_ptr<Channel> sock, uint32_t prog, uint32_t vers)
      : sock_(std::move(sock)), prog_(prog), vers_(vers), rx_(kBufferSize) {}

  // Sends the call and reads its reply up to the results, which are then
  // read with Read or Results before the next call.
  ViStatus Call(uint32_t proc, const XdrOut& args, const WaitBudget& budget) {
    const uint32_t xid = ++xid_;
    XdrOut msg;
    msg.U32(0);  // record mark, filled below
    for (uint32_t v : {xid, 0u /* call */, 2u /* RPC version */, prog_, vers_, proc, 0u, 0u, 0u, 0u}) msg.U32(v);
    msg.bytes.insert(msg.bytes.end(), args.bytes.begin(), args.bytes.end());
    const uint32_t mark = kLastFragment | static_cast<uint32_t>(msg.bytes.size() - 4);
    for (int i = 0; i < 4; ++i) msg.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(mark >> (24 - 8 * i));
    if (broken_) return VI_ERROR_IO;
    sock_->SetTimeout(budget.Left());
    ViStatus s = sock_->Write(msg.bytes.data(), msg.bytes.size());
    if (s < 0) {
      broken_ = true;  // a record cut short: the server cannot read past it
      return s;
    }
    while (true) {
      // What is left of a reply not read to its end (one given up on) goes.
      if ((s = Skip(budget)) < 0) return s;
      if ((s = NextMark(budget)) < 0) return s;
      uint8_t head[20];  // xid, reply, reply status, verifier flavour and length
      if ((s = Exact(head, sizeof head, budget)) < 0) return s;
      XdrIn h(head, sizeof head);
      if (h.U32() != xid || h.U32() != 1 /* reply */) {
        // Stale replies that keep coming hold the call no longer than its time.
        if (budget.Expired()) return VI_ERROR_TMO;
        continue;
      }
      h.U32();  // reply status
      h.U32();  // verifier flavour
      const uint32_t verifierLen = h.U32();
      if (LoadBE(head + 8) != 0 /* accepted */ || verifierLen > kMaxVerifier) {
        Skip(budget);
        return VI_ERROR_IO;
      }
      uint8_t word[4];
      for (uint32_t left = (verifierLen + 3) / 4; left > 0; --left)
        if ((s = Exact(word, 4, budget)) < 0) return s;
      if ((s = Exact(word, 4, budget)) < 0) return s;
      if (LoadBE(word) != 0 /* success */) {
        Skip(budget);
        return VI_ERROR_IO;
      }
      return VI_SUCCESS;
    }
  }

  // A call whose results are read whole; they stay valid until the next call.
  ViStatus Call(uint32_t proc, const XdrOut& args, XdrIn& results, const WaitBudget& budget) {
    results = XdrIn();  // a failed call leaves no results of an earlier one
    ViStatus s = Call(proc, args, budget);
    if (s >= 0) s = Results(results, budget);
    return s;
  }

  // The rest of the reply, kept as it comes (not as its marks announce).
  ViStatus Results(XdrIn& results, const WaitBudget& budget) {
    results_.clear();
    uint8_t piece[4096];
    while (inRecord_) {
      if (fragLeft_ > kMaxRecord - results_.size()) return VI_ERROR_IO;  // refused as soon as it is announced
      size_t got = 0;
      ViStatus s = Read(piece, sizeof piece, got, budget, true);
      if (s < 0) return s;
      if (results_.size() + got > kMaxRecord) return VI_ERROR_IO;
      results_.insert(results_.end(), piece, piece + got);
      if (inRecord_ && budget.Expired()) return VI_ERROR_TMO;  // fragments that keep coming, however short
    }
    results = XdrIn(results_.data(), results_.size());
    return VI_SUCCESS;
  }

  // Up to n bytes of the reply's results, waiting within the budget for the
  // first (without wait: only what has arrived); got 0 at the reply's end.
  ViStatus Read(uint8_t* p, size_t n, size_t& got, const WaitBudget& budget, bool wait) {
    got = 0;
    const WaitBudget* waits = wait ? &budget : nullptr;
    while (fragLeft_ == 0) {
      if (!inRecord_ || lastFragment_) {
        inRecord_ = false;
        return VI_SUCCESS;
      }
      bool there = true;
      ViStatus s = NextMark(waits, there);
      if (s < 0 || !there) return s;
      // Empty fragments that keep coming hold no one past the time-out.
      if (fragLeft_ == 0 && !lastFragment_ && budget.Expired()) return VI_ERROR_TMO;
    }
    n = static_cast<size_t>(std::min<uint64_t>(n, fragLeft_));
    if (rxPos_ == rxLen_ && n < kBufferSize) {
      // Small pieces come through the buffer, with whatever follows them.
      ViStatus s = Fill(waits);
      if (s < 0) return s;
    }
    if (rxPos_ < rxLen_) {
      got = std::min(n, rxLen_ - rxPos_);
      std::memcpy(p, rx_.data() + rxPos_, got);
      rxPos_ += got;
    } else if (n >= kBufferSize) {
      ViStatus s = VI_SUCCESS;
      if (wait) {
        sock_->SetTimeout(budget.Left());
        s = sock_->ReadSome(p, n, got);
      } else {
        s = sock_->ReadAvailable(p, n, got);
      }
      if (s < 0) return s;
    }
    fragLeft_ -= got;
    if (fragLeft_ == 0 && lastFragment_) inRecord_ = false;
    return VI_SUCCESS;
  }

  // A reply is being read and not yet to its end.
  bool Open() const { return inRecord_; }

  // Exactly n bytes of the results.
  ViStatus Exact(uint8_t* p, size_t n, const WaitBudget& budget) {
    for (size_t done = 0; done < n;) {
      size_t got = 0;
      ViStatus s = Read(p + done, n - done, got, budget, true);
      if (s < 0) return s;
      if (got == 0) return VI_ERROR_IO;  // the reply is shorter than its form
      done += got;
      if (done < n && budget.Expired()) return VI_ERROR_TMO;
    }
    return VI_SUCCESS;
  }

  // Passes over the rest of the reply (without wait: over what has arrived).
  ViStatus Skip(const WaitBudget& budget, bool wait = true) {
    uint8_t scratch[16384];
    while (inRecord_) {
      size_t got = 0;
      ViStatus s = Read(scratch, sizeof scratch, got, budget, wait);
      if (s < 0) return s;
      if (got == 0 && inRecord_) return wait ? VI_ERROR_IO : VI_SUCCESS;
      if (inRecord_ && budget.Expired()) return VI_ERROR_TMO;
    }
    return VI_SUCCESS;
  }

  // Takes in what has arrived without waiting; reports a lost peer.
  ViStatus Poll() { return Fill(nullptr); }

 private:
  // The record mark of the next fragment (nullptr: only when it has come;
  // there tells).
  ViStatus NextMark(const WaitBudget* budget, bool& there) {
    there = false;
    while (rxLen_ - rxPos_ < 4) {
      const size_t had = rxLen_ - rxPos_;
      ViStatus s = Fill(budget);
      if (s < 0) return s;
      if (!budget && rxLen_ - rxPos_ == had) return VI_SUCCESS;
    }
    const uint32_t mark = LoadBE(rx_.data() + rxPos_);
    rxPos_ += 4;
    fragLeft_ = mark & ~kLastFragment;
    lastFragment_ = (mark & kLastFragment) != 0;
    inRecord_ = true;
    there = true;
    return VI_SUCCESS;
  }
  ViStatus NextMark(const WaitBudget& budget) {
    bool there = false;
    return NextMark(&budget, there);
  }

  // One read into the buffer after what it holds (nullptr: only what has
  // arrived; nothing when it is full).
  ViStatus Fill(const WaitBudget* budget) {
    if (rxPos_ == rxLen_) rxPos_ = rxLen_ = 0;
    if (rxPos_ > 0 && rxLen_ == rx_.size()) {
      std::memmove(rx_.data(), rx_.data() + rxPos_, rxLen_ - rxPos_);
      rxLen_ -= rxPos_;
      rxPos_ = 0;
    }
    if (rxLen_ == rx_.size()) return VI_SUCCESS;
    size_t got = 0;
    ViStatus s = VI_SUCCESS;
    if (budget) {
      sock_->SetTimeout(budget->Left());
      s = sock_->ReadSome(rx_.data() + rxLen_, rx_.size() - rxLen_, got);
    } else {
      s = sock_->ReadAvailable(rx_.data() + rxLen_, rx_.size() - rxLen_, got);
    }
    rxLen_ += got;
    return s;
  }

  static constexpr size_t kBufferSize = 16384;

  std::unique_ptr<Channel> sock_;
  uint32_t prog_, vers_;
  uint32_t xid_ = 0;
  bool broken_ = false;
  // Received bytes not yet taken, rx_[rxPos_, rxLen_).
  std::vector<uint8_t> rx_;
  size_t rxPos_ = 0, rxLen_ = 0;
  // The reply being read: bytes left of its current fragment, whether that
  // is its last, whether the reply is still open.
  uint64_t fragLeft_ = 0;
  bool lastFragment_ = false;
  bool inRecord_ = false;
  std::vector<uint8_t> results_;
};

ViStatus DeviceError(int32_t err) {
  switch (err) {
    case kErrIoTimeout: return VI_ERROR_TMO;
    case kErrLocked: return VI_ERROR_RSRC_BUSY;
    case kErrInvalidLink: return VI_ERROR_CONN_LOST;
    default: return VI_ERROR_IO;
  }
}

class Vxi11Channel : public MessageChannel {
 public:
  Vxi11Channel(std::unique_ptr<RpcLink> rpc, uint32_t lid, uint32_t maxRecv, uint32_t timeoutMs, NowFn now)
      : MessageChannel(timeoutMs, now), rpc_(std::move(rpc)), lid_(lid), maxRecv_(maxRecv) {}
  ~Vxi11Channel() override {
    WaitBudget budget(std::min(timeout_, kCloseTimeoutMs), now_);
    XdrOut a;
    a.U32(lid_);
    XdrIn r;
    rpc_->Call(kDestroyLink, a, r, budget);
  }

  ViStatus Write(const uint8_t* data, size_t n) override {
    // The rest of an answer never read, or one still being made for a call
    // given up on, would otherwise come before the next: no command goes
    // before the device has cleared it.
    if (clearOwed_ || answerOpen_) {
      ViStatus s = Clear();
      if (s < 0) return s;
    }
    dataLeft_ = 0;  // what is left of the last reply goes before the next
    const WaitBudget& budget = op_;
    size_t done = 0;
    do {
      // A command in many pieces stops at the time-out too; the device drops
      // the part it has before the next.
      if (done > 0 && budget.Expired()) return Checked(VI_ERROR_TMO);
      size_t piece = std::min<size_t>(n - done, maxRecv_);
      XdrOut a;
      a.U32(lid_);
      a.U32(budget.Left());  // io_timeout
      a.U32(0);              // lock_timeout
      a.U32(done + piece == n ? kFlagEnd : 0);
      a.Opaque(data + done, piece);
      XdrIn r;
      ViStatus s = Call(kDeviceWrite, a, r, budget);
      if (s < 0) return s;
      int32_t err = r.I32();
      uint32_t size = r.U32();
      if (!r.ok) return VI_ERROR_IO;
      if (err) return DeviceError(err);
      if (size > piece || (size == 0 && piece > 0)) return VI_ERROR_IO;
      done += size;
    } while (done < n);
    return VI_SUCCESS;
  }

  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override {
    got = 0;
    ended_ = false;
    const WaitBudget& budget = op_;
    if (dataLeft_ == 0) {
      // Short replies without END that keep coming hold no read past its time.
      if (budget.Expired()) return VI_ERROR_TMO;
      XdrOut a;
      a.U32(lid_);
      a.U32(static_cast<uint32_t>(std::clamp(max, kMinReadRequest, kMaxReadRequest)));  // requestSize
      a.U32(budget.Left());                                                               // io_timeout
      a.U32(0);                                                                           // lock_timeout
      a.U32(0);                                                                           // flags: no term char
      a.U32(0);                                                                           // term char
      ViStatus s = Call(kDeviceRead, a, budget);
      uint8_t head[12];  // error, reason, data length
      if (s >= 0) s = Checked(rpc_->Exact(head, sizeof head, budget));
      if (s < 0) return s;
      const auto err = static_cast<int32_t>(LoadBE(head));
      const uint32_t reason = LoadBE(head + 4), len = LoadBE(head + 8);
      if (len == 0) {
        rpc_->Skip(budget);
        if (err) return DeviceError(err);
        // Without END the bytes the reader waits for will not come; an empty
        // message ends the read at once.
        if (!(reason & kReasonEnd)) return VI_ERROR_TMO;
        answerOpen_ = false;
        ended_ = true;
        return VI_SUCCESS;
      }
      if (err && err != kErrIoTimeout) {
        rpc_->Skip(budget);
        return DeviceError(err);
      }
      // The device's own time-out: the bytes it had come first.
      timedOutAfterData_ = err == kErrIoTimeout;
      endAfterData_ = (reason & kReasonEnd) != 0;
      answerOpen_ = !endAfterData_;
      dataLeft_ = len;
    }
    // The data goes from the socket straight into the reader's buffer.
    ViStatus s = Checked(rpc_->Read(data, std::min<size_t>(max, dataLeft_), got, budget, true));
    return s < 0 ? s : Took(got, true);
  }

  ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) override {
    got = 0;
    ended_ = false;
    if (dataLeft_ == 0) return rpc_->Poll();
    ViStatus s = rpc_->Read(data, std::min<size_t>(max, dataLeft_), got, op_, false);
    return s < 0 ? s : Took(got, false);
  }

  ViStatus Flush(uint16_t mask) override {
    if (mask & (VI_READ_BUF | VI_READ_BUF_DISCARD | VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD) && answerOpen_)
      return Clear();
    return VI_SUCCESS;
  }

 private:
  ViStatus Call(uint32_t proc, const XdrOut& args, XdrIn& results, const WaitBudget& budget) {
    return Checked(rpc_->Call(proc, args, results, budget));
  }
  ViStatus Call(uint32_t proc, const XdrOut& args, const WaitBudget& budget) {
    return Checked(rpc_->Call(proc, args, budget));
  }
  // A reply given up on leaves the device in an unknown state.
  ViStatus Checked(ViStatus s) {
    if (s == VI_ERROR_TMO) clearOwed_ = true;
    return s;
  }

  // got bytes of the reply's data were taken; after the last its padding
  // goes, and a time-out of the device's own is told (when asked).
  ViStatus Took(size_t got, bool tellTimeout) {
    if (got < dataLeft_ && !rpc_->Open()) {
      dataLeft_ = 0;
      return VI_ERROR_IO;  // the reply ended before the data it announced
    }
    dataLeft_ -= got;
    if (dataLeft_ > 0) return VI_SUCCESS;
    rpc_->Skip(op_, false);  // the padding came with the data; the next call passes over it otherwise
    ended_ = endAfterData_;
    if (!timedOutAfterData_ || !tellTimeout) return VI_SUCCESS;
    timedOutAfterData_ = false;
    return VI_ERROR_TMO;
  }

  // device_clear: the device drops its input and its pending answer.
  ViStatus Clear() {
    dataLeft_ = 0;
    answerOpen_ = false;
    timedOutAfterData_ = false;
    const WaitBudget& budget = op_;
    XdrOut a;
    a.U32(lid_);
    a.U32(0);              // flags
    a.U32(0);              // lock_timeout
    a.U32(budget.Left());  // io_timeout
    XdrIn r;
    clearOwed_ = true;  // until the device says it cleared
    ViStatus s = rpc_->Call(kDeviceClear, a, r, budget);
    if (s < 0) return s;
    int32_t err = r.I32();
    if (!r.ok) return VI_ERROR_IO;
    if (err) return DeviceError(err);
    clearOwed_ = false;
    return VI_SUCCESS;
  }

  std::unique_ptr<RpcLink> rpc_;
  uint32_t lid_;
  uint32_t maxRecv_;
  bool answerOpen_ = false;  // some of an answer came, its end not yet
  uint64_t dataLeft_ = 0;    // data of the last read reply still to be taken
  // What the reply being taken says after its data: END; the device timed out.
  bool endAfterData_ = false;
  bool timedOutAfterData_ = false;
};

}  // namespace

std::unique_ptr<Channel> OpenVxi11(const std::string& host, const std::string& device, uint16_t portMapperPort,
                                   uint32_t openTimeoutMs, uint32_t ioTimeoutMs, ViStatus& status,
                                   std::string& detail, const LanSeams& seams) {
  WaitBudget budget(openTimeoutMs, seams.now);
  auto pmSocket = seams.connect(host, portMapperPort, budget.Left(), budget.Left(), status, detail);
  if (!pmSocket) {
    detail = "no VXI-11 port mapper: " + detail;
    return nullptr;
  }
  uint32_t port = 0;
  XdrIn r;
  ViStatus s = VI_SUCCESS;
  {  // closed before the core channel is opened
    RpcLink portMapper(std::move(pmSocket), kPortMapperProg, kPortMapperVers);
    XdrOut q;
    for (uint32_t v : {kCoreProg, kCoreVers, kProtoTcp, 0u}) q.U32(v);
    s = portMapper.Call(kGetPort, q, r, budget);
    port = s >= 0 ? r.U32() : 0;
  }
  if (s < 0 || !r.ok || port == 0 || port > 65535) {
    status = s == VI_ERROR_TMO ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    detail = s < 0 ? "no answer from the port mapper of " + host : host + " offers no VXI-11 core channel";
    return nullptr;
  }
  auto core = seams.connect(host, static_cast<uint16_t>(port), budget.Left(), ioTimeoutMs, status, detail);
  if (!core) return nullptr;
  auto rpc = std::make_unique<RpcLink>(std::move(core), kCoreProg, kCoreVers);
  XdrOut link;
  link.U32(1);  // client id
  link.U32(0);  // no lock
  link.U32(0);  // lock_timeout
  link.String(device);
  s = rpc->Call(kCreateLink, link, r, budget);
  int32_t err = s >= 0 ? r.I32() : 0;
  uint32_t lid = r.U32();
  r.U32();  // abort port: aborts are not used
  uint32_t maxRecv = r.U32();
  // A link that takes no bytes is no link.
  if (s < 0 || !r.ok || err != 0 || maxRecv == 0) {
    status = s == VI_ERROR_TMO ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    detail = s < 0 || !r.ok || err == 0 ? "no VXI-11 link to " + host
                            : "no device " + device + " at " + host + " (VXI-11 error " + std::to_string(err) + ")";
    return nullptr;
  }
  status = VI_SUCCESS;
  detail.clear();
  return std::make_unique<Vxi11Channel>(std::move(rpc), lid, maxRecv, ioTimeoutMs, seams.now);
}

}  // namespace platform::visa
