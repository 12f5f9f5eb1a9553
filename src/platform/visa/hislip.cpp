#include "platform/visa/hislip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/visa/message_channel.h"

namespace platform::visa {
namespace {

enum MessageType : uint8_t {
  kInitialize = 0,
  kInitializeResponse = 1,
  kFatalError = 2,
  kError = 3,
  kData = 6,
  kDataEnd = 7,
  kDeviceClearComplete = 8,
  kDeviceClearAcknowledge = 9,
  kAsyncMaximumMessageSize = 15,
  kAsyncMaximumMessageSizeResponse = 16,
  kAsyncInitialize = 17,
  kAsyncInitializeResponse = 18,
  kAsyncDeviceClear = 19,
  kAsyncDeviceClearAcknowledge = 23,
};

constexpr size_t kHeaderSize = 16;
constexpr uint16_t kProtocolVersion = 0x0100;  // 1.0
constexpr uint16_t kVendorId = ('V' << 8) | 'L';
constexpr uint32_t kFirstMessageId = 0xFFFFFF00u;
// What we accept in one message: any block the link takes fits.
constexpr uint64_t kOurMaxMessage = 64u << 20;
// Messages of the handshake and of the asynchronous channel are short.
constexpr size_t kMaxControlPayload = 4096;
constexpr size_t kMaxErrorText = 1024;
// Sent until a server says what it takes. The most a server takes counts
// whole messages, headers included.
constexpr uint64_t kDefaultServerMax = 1024;

struct Header {
  uint8_t type = 0;
  uint8_t control = 0;
  uint32_t param = 0;
  uint64_t length = 0;
};

void PutBE(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}
uint64_t GetBE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

std::vector<uint8_t> Message(uint8_t type, uint8_t control, uint32_t param, const uint8_t* payload, size_t n) {
  std::vector<uint8_t> m(kHeaderSize + n);
  m[0] = 'H';
  m[1] = 'S';
  m[2] = type;
  m[3] = control;
  PutBE(m.data() + 4, param, 4);
  PutBE(m.data() + 8, n, 8);
  if (n) std::memcpy(m.data() + kHeaderSize, payload, n);
  return m;
}

// False when the bytes are not a HiSLIP header.
bool ParseHeader(const uint8_t* p, Header& h) {
  if (p[0] != 'H' || p[1] != 'S') return false;
  h.type = p[2];
  h.control = p[3];
  h.param = static_cast<uint32_t>(GetBE(p + 4, 4));
  h.length = GetBE(p + 8, 8);
  return true;
}

ViStatus Send(Channel& ch, const std::vector<uint8_t>& m, const WaitBudget& budget) {
  ch.SetTimeout(budget.Left());
  return ch.Write(m.data(), m.size());
}

ViStatus ReadExact(Channel& ch, uint8_t* p, size_t n, const WaitBudget& budget) {
  for (size_t done = 0; done < n;) {
    ch.SetTimeout(budget.Left());
    size_t got = 0;
    ViStatus s = ch.ReadSome(p + done, n - done, got);
    if (s < 0) return s;
    done += got;
    if (done < n && budget.Expired()) return VI_ERROR_TMO;  // a message dribbled past the time-out
  }
  return VI_SUCCESS;
}

// One whole short message (the handshake, the asynchronous channel).
ViStatus ReadMessage(Channel& ch, const WaitBudget& budget, Header& h, std::vector<uint8_t>& payload) {
  uint8_t head[kHeaderSize];
  ViStatus s = ReadExact(ch, head, kHeaderSize, budget);
  if (s < 0) return s;
  if (!ParseHeader(head, h) || h.length > kMaxControlPayload) return VI_ERROR_IO;
  payload.resize(static_cast<size_t>(h.length));
  return ReadExact(ch, payload.data(), payload.size(), budget);
}

std::string ErrorText(const Header& h, const std::vector<uint8_t>& payload) {
  return std::string(h.type == kFatalError ? "fatal error " : "error ") + std::to_string(h.control) + ": " +
         std::string(payload.begin(), payload.end());
}

class HislipChannel : public MessageChannel {
 public:
  HislipChannel(std::unique_ptr<Channel> sync, std::unique_ptr<Channel> async, uint64_t serverMax, uint32_t timeoutMs,
                NowFn now)
      : MessageChannel(timeoutMs, now), sync_(std::move(sync)), async_(std::move(async)) {
    uint64_t chunk = std::clamp<uint64_t>(serverMax > kHeaderSize ? serverMax - kHeaderSize : 1, 1, kOurMaxMessage);
    maxPiece_ = static_cast<size_t>(chunk);
  }

  ViStatus Write(const uint8_t* data, size_t n) override {
    if (fatal_) return VI_ERROR_IO;
    // The rest of a message half read belongs to the answer before.
    deliver_ = false;
    const WaitBudget& budget = op_;
    // No command goes before the device has cleared an answer given up on.
    if (clearOwed_) {
      ViStatus s = DeviceClear(budget);
      if (s < 0) return s;
    }
    size_t done = 0;
    do {
      // A command in many messages stops at the time-out too; the device
      // drops the part it has before the next.
      if (done > 0 && budget.Expired()) {
        clearOwed_ = true;
        return VI_ERROR_TMO;
      }
      size_t piece = std::min(n - done, maxPiece_);
      bool last = done + piece == n;
      auto m = Message(last ? kDataEnd : kData, rmtDelivered_ ? 1 : 0, nextId_, data + done, piece);
      rmtDelivered_ = false;
      if (last) answerId_ = nextId_;
      nextId_ += 2;
      ViStatus s = Send(*sync_, m, budget);
      if (s < 0) {
        // A message cut short leaves nothing the server could read after it.
        fatal_ = true;
        return Fail(s, "a HiSLIP message could not be sent whole");
      }
      done += piece;
    } while (done < n);
    return VI_SUCCESS;
  }

  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override { return Pump(data, max, got, op_, true, -1); }

  ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) override {
    return Pump(data, max, got, op_, false, -1);
  }

  std::string FailureDetail(ViStatus status) override { return status == failStatus_ ? failText_ : std::string(); }

 private:
  // One read of what the budget allows (without wait: only what has
  // arrived). Headers and short payloads come through a small buffer
  // together with what follows them; a large payload goes straight into the
  // reader's.
  ViStatus Under(uint8_t* p, size_t n, size_t& got, const WaitBudget& budget, bool wait) {
    got = 0;
    if (aheadPos_ == aheadLen_ && n < sizeof ahead_) {
      aheadPos_ = aheadLen_ = 0;
      ViStatus s = FromSocket(ahead_, sizeof ahead_, aheadLen_, budget, wait);
      if (s < 0) return s;
    }
    if (aheadPos_ == aheadLen_) return n < sizeof ahead_ ? VI_SUCCESS : FromSocket(p, n, got, budget, wait);
    got = std::min(n, aheadLen_ - aheadPos_);
    std::memcpy(p, ahead_ + aheadPos_, got);
    aheadPos_ += got;
    return VI_SUCCESS;
  }

  ViStatus FromSocket(uint8_t* p, size_t n, size_t& got, const WaitBudget& budget, bool wait) {
    if (!wait) return sync_->ReadAvailable(p, n, got);
    sync_->SetTimeout(budget.Left());
    return sync_->ReadSome(p, n, got);
  }

  ViStatus Fail(ViStatus s, std::string text) {
    failStatus_ = s;
    failText_ = std::move(text);
    return s;
  }

  // Takes messages off the synchronous channel: payload bytes of the
  // current answer go to data (returned as soon as there are some); other
  // messages are passed over; an error message fails. The answer's END
  // (its DataEnd, empty or not) ends the read. Stops after a whole message
  // of stopType when that is not -1 (got stays 0).
  ViStatus Pump(uint8_t* data, size_t max, size_t& got, const WaitBudget& budget, bool wait, int stopType) {
    got = 0;
    ended_ = false;
    if (fatal_) return VI_ERROR_IO;
    while (true) {
      if (!inPayload_) {
        size_t n = 0;
        ViStatus s = Under(head_ + headHave_, kHeaderSize - headHave_, n, budget, wait);
        if (s < 0) return s;
        headHave_ += n;
        if (headHave_ < kHeaderSize) {
          if (!wait && n == 0) return VI_SUCCESS;
          continue;
        }
        headHave_ = 0;
        if (!ParseHeader(head_, cur_)) {
          fatal_ = true;
          return Fail(VI_ERROR_IO, "the instrument's messages are not HiSLIP");
        }
        inPayload_ = true;
        left_ = cur_.length;
        text_.clear();
        deliver_ = (cur_.type == kData || cur_.type == kDataEnd) && cur_.param == answerId_ && stopType < 0;
      }
      if (deliver_ && left_ == 0 && cur_.type == kDataEnd) {
        EndMessage();
        ended_ = true;
        return VI_SUCCESS;
      }
      if (left_ > 0 && deliver_) {
        if (max == 0) return VI_SUCCESS;
        size_t n = 0;
        ViStatus s = Under(data, static_cast<size_t>(std::min<uint64_t>(max, left_)), n, budget, wait);
        if (s < 0) return s;
        left_ -= n;
        got = n;
        if (left_ == 0) {
          ended_ = cur_.type == kDataEnd;
          EndMessage();
        }
        if (n > 0 || !wait) return VI_SUCCESS;
        continue;
      }
      while (left_ > 0) {
        uint8_t scratch[16384];
        size_t n = 0;
        ViStatus s = Under(scratch, static_cast<size_t>(std::min<uint64_t>(sizeof scratch, left_)), n, budget, wait);
        if (s < 0) return s;
        if ((cur_.type == kError || cur_.type == kFatalError) && text_.size() < kMaxErrorText)
          text_.append(reinterpret_cast<const char*>(scratch), std::min(n, kMaxErrorText - text_.size()));
        left_ -= n;
        if (n == 0 && !wait) return VI_SUCCESS;
        if (left_ > 0 && budget.Expired()) return VI_ERROR_TMO;
      }
      EndMessage();
      if (cur_.type == kError || cur_.type == kFatalError) {
        fatal_ = cur_.type == kFatalError;
        return Fail(VI_ERROR_IO, ErrorText(cur_, std::vector<uint8_t>(text_.begin(), text_.end())));
      }
      if (stopType >= 0 && cur_.type == stopType) return VI_SUCCESS;
      // Messages passed over that keep coming hold no read past its time.
      if (budget.Expired()) return VI_ERROR_TMO;
    }
  }

  void EndMessage() {
    inPayload_ = false;
    if (cur_.type == kDeviceClearAcknowledge && syncAcksOwed_ > 0) --syncAcksOwed_;
    if (deliver_ && cur_.type == kDataEnd) rmtDelivered_ = true;
    deliver_ = false;
  }

  // Device clear: asked on the asynchronous channel, completed on the
  // synchronous one, where whatever came before the acknowledge is dropped.
  // Acknowledges of a clear given up on before are waited for too, so the
  // last one read is this clear's.
  ViStatus DeviceClear(const WaitBudget& budget) {
    ViStatus s = Send(*async_, Message(kAsyncDeviceClear, 0, 0, nullptr, 0), budget);
    if (s < 0) return s;
    ++asyncAcksOwed_;
    Header h;
    std::vector<uint8_t> payload;
    uint8_t feature = 0;
    while (asyncAcksOwed_ > 0) {
      if ((s = ReadMessage(*async_, budget, h, payload)) < 0) return s;
      if (h.type == kAsyncDeviceClearAcknowledge) {
        --asyncAcksOwed_;
        feature = h.control;
      } else if (h.type == kError || h.type == kFatalError) {
        return Fail(VI_ERROR_IO, ErrorText(h, payload));
      } else if (budget.Expired()) {
        return VI_ERROR_TMO;
      }
    }
    answerId_ = nextId_ - 1;  // matches no message: everything until the acknowledge goes
    deliver_ = false;
    if ((s = Send(*sync_, Message(kDeviceClearComplete, feature, 0, nullptr, 0), budget)) < 0) return s;
    ++syncAcksOwed_;
    while (syncAcksOwed_ > 0) {
      size_t got = 0;
      if ((s = Pump(nullptr, 0, got, budget, true, kDeviceClearAcknowledge)) < 0) return s;
    }
    nextId_ = kFirstMessageId;
    answerId_ = nextId_ - 1;
    rmtDelivered_ = false;
    clearOwed_ = false;
    return VI_SUCCESS;
  }

  std::unique_ptr<Channel> sync_, async_;
  size_t maxPiece_;
  uint32_t nextId_ = kFirstMessageId;
  uint32_t answerId_ = kFirstMessageId - 1;  // id of the command whose answer is read
  bool rmtDelivered_ = false;                // a whole answer came since the last command
  bool fatal_ = false;
  int asyncAcksOwed_ = 0, syncAcksOwed_ = 0;

  // Received and not yet taken: ahead_[aheadPos_, aheadLen_).
  uint8_t ahead_[4096] = {};
  size_t aheadPos_ = 0, aheadLen_ = 0;
  // The message being read.
  uint8_t head_[kHeaderSize] = {};
  size_t headHave_ = 0;
  Header cur_;
  bool inPayload_ = false;
  uint64_t left_ = 0;
  bool deliver_ = false;
  std::string text_;

  ViStatus failStatus_ = VI_SUCCESS;
  std::string failText_;
};

}  // namespace

std::unique_ptr<Channel> OpenHislip(const std::string& host, uint16_t port, const std::string& subAddress,
                                    uint32_t openTimeoutMs, uint32_t ioTimeoutMs, ViStatus& status,
                                    std::string& detail, const LanSeams& seams) {
  WaitBudget budget(openTimeoutMs, seams.now);
  auto fail = [&](ViStatus s, std::string why) -> std::unique_ptr<Channel> {
    status = s == VI_ERROR_TMO || s == VI_ERROR_CONN_LOST ? s : VI_ERROR_RSRC_NFOUND;
    detail = std::move(why);
    return nullptr;
  };
  auto sync = seams.connect(host, port, budget.Left(), ioTimeoutMs, status, detail);
  if (!sync) return nullptr;
  const uint32_t hello = (uint32_t{kProtocolVersion} << 16) | kVendorId;
  ViStatus s = Send(*sync, Message(kInitialize, 0, hello, reinterpret_cast<const uint8_t*>(subAddress.data()),
                                   subAddress.size()),
                    budget);
  Header h;
  std::vector<uint8_t> payload;
  if (s >= 0) s = ReadMessage(*sync, budget, h, payload);
  if (s < 0) return fail(s, "no HiSLIP answer from " + host + " port " + std::to_string(port));
  if (h.type == kError || h.type == kFatalError)
    return fail(VI_ERROR_RSRC_NFOUND, host + " refused " + subAddress + ": " + ErrorText(h, payload));
  if (h.type != kInitializeResponse) return fail(VI_ERROR_IO, host + " port " + std::to_string(port) + " is not HiSLIP");
  const uint32_t sessionId = h.param & 0xFFFFu;

  auto async = seams.connect(host, port, budget.Left(), ioTimeoutMs, status, detail);
  if (!async) return nullptr;
  s = Send(*async, Message(kAsyncInitialize, 0, sessionId, nullptr, 0), budget);
  if (s >= 0) s = ReadMessage(*async, budget, h, payload);
  if (s < 0 || h.type != kAsyncInitializeResponse)
    return fail(s < 0 ? s : VI_ERROR_IO, "no HiSLIP asynchronous channel at " + host);

  uint8_t ours[8];
  PutBE(ours, kOurMaxMessage, 8);
  s = Send(*async, Message(kAsyncMaximumMessageSize, 0, 0, ours, sizeof ours), budget);
  if (s >= 0) s = ReadMessage(*async, budget, h, payload);
  uint64_t serverMax = kDefaultServerMax;
  if (s >= 0 && h.type == kAsyncMaximumMessageSizeResponse && payload.size() == 8) serverMax = GetBE(payload.data(), 8);
  else if (s < 0) return fail(s, "no HiSLIP message size from " + host);
  status = VI_SUCCESS;
  detail.clear();
  return std::make_unique<HislipChannel>(std::move(sync), std::move(async), serverMax, ioTimeoutMs, seams.now);
}

}  // namespace platform::visa
