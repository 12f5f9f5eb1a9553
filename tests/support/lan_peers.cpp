#include "support/lan_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/visa/visa.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPeerLife = std::chrono::seconds(10);

}  // namespace

int Listen(int& port) {
  int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ls, 2) != 0) {
    ::close(ls);
    return -1;
  }
  ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return ls;
}

int AcceptBounded(int ls) {
  pollfd p{ls, POLLIN, 0};
  if (::poll(&p, 1, 5000) != 1) return -1;
  int fd = ::accept(ls, nullptr, nullptr);
  timeval t{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  return fd;
}

void Put32(std::string& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>(v >> s);
}

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < b.size(); ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string RecvCall(int fd) {
  std::string mark(4, '\0');
  if (::recv(fd, mark.data(), 4, MSG_WAITALL) != 4) return {};
  std::string body(Get32(mark, 0) & 0x7FFFFFFFu, '\0');
  if (!body.empty() && ::recv(fd, body.data(), body.size(), MSG_WAITALL) != static_cast<ssize_t>(body.size())) return {};
  return body;
}

std::string ReplyBody(uint32_t xid, const std::string& results) {
  std::string b;
  for (uint32_t v : {xid, 1u, 0u, 0u, 0u, 0u}) Put32(b, v);
  return b + results;
}

std::string Record(const std::string& body, std::vector<size_t> cuts) {
  cuts.push_back(body.size());
  std::string wire;
  for (size_t i = 0, from = 0; i < cuts.size(); from = cuts[i++]) {
    Put32(wire, static_cast<uint32_t>(cuts[i] - from) | (i + 1 == cuts.size() ? 0x80000000u : 0u));
    wire += body.substr(from, cuts[i] - from);
  }
  return wire;
}

void SendFragments(int fd, const std::string& body, std::vector<size_t> cuts) {
  const std::string wire = Record(body, std::move(cuts));
  ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
}

std::string ReadResults(int32_t error, uint32_t reason, const std::string& data) {
  std::string r;
  Put32(r, static_cast<uint32_t>(error));
  Put32(r, reason);
  Put32(r, static_cast<uint32_t>(data.size()));
  return r + data + std::string((4 - data.size() % 4) % 4, '\0');
}

std::string HsMessage(uint8_t type, uint8_t control, uint32_t param, const std::string& payload) {
  std::string m = "HS";
  m += static_cast<char>(type);
  m += static_cast<char>(control);
  for (int i = 3; i >= 0; --i) m += static_cast<char>(param >> (8 * i));
  for (int i = 7; i >= 0; --i) m += static_cast<char>(static_cast<uint64_t>(payload.size()) >> (8 * i));
  return m + payload;
}

void SendHs(int fd, uint8_t type, uint8_t control, uint32_t param, const std::string& payload) {
  const std::string m = HsMessage(type, control, param, payload);
  ::send(fd, m.data(), m.size(), MSG_NOSIGNAL);
}

int RecvHs(int fd, std::string& payload, uint32_t* param) {
  unsigned char h[16];
  if (::recv(fd, h, 16, MSG_WAITALL) != 16 || h[0] != 'H' || h[1] != 'S') return -1;
  uint64_t n = 0;
  for (int i = 8; i < 16; ++i) n = (n << 8) | h[i];
  if (param) *param = (uint32_t{h[4]} << 24) | (uint32_t{h[5]} << 16) | (uint32_t{h[6]} << 8) | h[7];
  if (n > (1u << 24)) return -1;
  payload.assign(static_cast<size_t>(n), '\0');
  if (n > 0 && ::recv(fd, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(n)) return -1;
  return h[2];
}

void Flood(int fd, const std::string& unit, std::chrono::milliseconds bound) {
  std::string burst;
  while (burst.size() < (256u << 10)) burst += unit;
  const auto end = Clock::now() + bound;
  while (Clock::now() < end)
    if (::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL) <= 0) return;
}

LanPeer::~LanPeer() {
  if (ls_ >= 0) ::close(ls_);
}

void LanPeer::Join() {
  if (thread_.joinable()) thread_.join();
}

// --- VXI-11 ----------------------------------------------------------------

Vxi11Peer::Vxi11Peer(OnRead onRead, LinkReply linkReply) {
  ls_ = Listen(port_);
  pm_ = Listen(pmPort_);
  thread_ = std::thread([this, onRead = std::move(onRead), linkReply = std::move(linkReply)] {
    Serve(onRead, linkReply);
  });
}

Vxi11Peer::~Vxi11Peer() {
  Join();
  if (pm_ >= 0) ::close(pm_);
}

std::string Vxi11Peer::Address() {
  platform::visa::SetPortMapperPort(static_cast<uint16_t>(pmPort_));
  return "TCPIP0::127.0.0.1::inst0::INSTR";
}

std::string Vxi11Peer::LinkResults(uint32_t maxRecv) {
  std::string r;
  for (uint32_t v : {0u, 7u, 0u, maxRecv}) Put32(r, v);
  return r;
}

void Vxi11Peer::Serve(OnRead onRead, LinkReply linkReply) {
  int fd = AcceptBounded(pm_);
  if (fd < 0) return;
  std::string call = RecvCall(fd);
  std::string port;
  Put32(port, static_cast<uint32_t>(port_));
  if (!call.empty()) SendFragments(fd, ReplyBody(Get32(call, 0), port), {});
  ::close(fd);
  fd = AcceptBounded(ls_);
  if (fd < 0) return;
  std::string pending, command;
  int reads = 0;
  std::string ok;
  Put32(ok, 0);
  for (const auto end = Clock::now() + kPeerLife; Clock::now() < end;) {
    call = RecvCall(fd);
    if (call.size() < 40) break;
    const uint32_t xid = Get32(call, 0);
    switch (Get32(call, 20)) {
      case 10:  // create_link
        if (linkReply) {
          const std::string wire = linkReply(xid);
          ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
        } else {
          SendFragments(fd, ReplyBody(xid, LinkResults()), {});
        }
        break;
      case 11: {  // device_write: link, io and lock time-outs, flags, data
        const uint32_t n = Get32(call, 56);
        pending += call.substr(60, n);
        if (Get32(call, 52) & 8 /* END */) {
          commands.push_back(pending);
          command = pending;
          pending.clear();
          reads = 0;
        }
        std::string res = ok;
        Put32(res, n);
        SendFragments(fd, ReplyBody(xid, res), {});
        break;
      }
      case 12: onRead(fd, xid, reads++, command); break;
      case 15: ++clears; [[fallthrough]];
      default: SendFragments(fd, ReplyBody(xid, ok), {});
    }
  }
  ::close(fd);
}

// --- HiSLIP ------------------------------------------------------------------

HislipPeer::HislipPeer(OnCommand onCommand, uint64_t maxMessage) {
  ls_ = Listen(port_);
  thread_ = std::thread([this, onCommand = std::move(onCommand), maxMessage] { Serve(onCommand, maxMessage); });
}

HislipPeer::~HislipPeer() { Join(); }

std::string HislipPeer::Address() { return "TCPIP0::127.0.0.1::hislip0," + std::to_string(port_) + "::INSTR"; }

void HislipPeer::Serve(OnCommand onCommand, uint64_t maxMessage) {
  std::string p;
  const int sync = AcceptBounded(ls_);
  if (sync < 0) return;
  if (RecvHs(sync, p) == 0 /* Initialize */) SendHs(sync, 1, 0, 0x01000001u /* 1.0, session 1 */);
  const int async = AcceptBounded(ls_);
  if (async >= 0 && RecvHs(async, p) == 17 /* AsyncInitialize */) SendHs(async, 18, 0, 0);
  if (async >= 0 && RecvHs(async, p) == 15 /* AsyncMaximumMessageSize */) {
    std::string size;
    for (int i = 7; i >= 0; --i) size += static_cast<char>(maxMessage >> (8 * i));
    SendHs(async, 16, 0, 0, size);
  }
  std::string pending;
  // Until the synchronous channel closes (the asynchronous one may go first).
  bool asyncOpen = async >= 0;
  for (const auto end = Clock::now() + kPeerLife; async >= 0 && Clock::now() < end;) {
    pollfd fds[2] = {{sync, POLLIN, 0}, {asyncOpen ? async : -1, POLLIN, 0}};
    if (::poll(fds, 2, 100) <= 0) continue;
    uint32_t param = 0;
    if (fds[1].revents) {
      const int t = RecvHs(async, p);
      if (t < 0) asyncOpen = false;
      if (t == 19 /* AsyncDeviceClear */) SendHs(async, 23, 0, 0);
    }
    if (fds[0].revents) {
      const int t = RecvHs(sync, p, &param);
      if (t < 0) break;
      if (t == kHsData || t == kHsDataEnd) {
        messageSizes.push_back(16 + p.size());
        pending += p;
      }
      if (t == kHsDataEnd) {
        commands.push_back(pending);
        pending.clear();
        onCommand(sync, param, commands.back());
      } else if (t == 8 /* DeviceClearComplete */) {
        ++clears;
        SendHs(sync, 9, 0, 0);
      }
    }
  }
  if (async >= 0) ::close(async);
  ::close(sync);
}
