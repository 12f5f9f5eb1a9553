/*
 * Joins a client in this process to the instrument's stream server through a socket pair, the
 * server running in a thread of its own, and supplies blocking send, receive and accept helpers.
 * Answers gather in one buffer between pos_ and len_: Pump takes them in, AnswerEnd measures the
 * first one, Take and Clear use them up. Once ended_ is set no more is read or written, but bytes
 * already gathered can still be taken.
 */
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>

#include "lan.h"

namespace scopesim {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so 0.9 ms left counts as 0. A time already past gives 0 too, as poll would take a
// negative number for no limit.
int MsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

Bridge::Bridge(const StreamServer& serve) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    ended_ = true;
    return;
  }
  fd_ = sv[0];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // Room for a whole waveform block, so the instrument's side writes it at
  // once as it does to a TCP socket.
  int room = 4 << 20;
  for (int fd : sv) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  }
  thread_ = std::thread([serve, fd = sv[1]] {
    serve(fd);
    ::close(fd);
  });
}

Bridge::~Bridge() {
  // Shutting down comes first: it ends a read the serving thread may be blocked in, without which
  // the join could wait for ever.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

bool Bridge::Put(const uint8_t* p, size_t n) {
  while (n > 0 && !ended_) {
    ssize_t w = ::send(fd_, p, n, MSG_NOSIGNAL);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Take answers in meanwhile, so a long one cannot hold the commands.
      pollfd pf{fd_, POLLOUT | POLLIN, 0};
      if (::poll(&pf, 1, -1) < 0 && errno != EINTR) return false;
      Pump();
      continue;
    }
    return false;
  }
  return !ended_;
}

void Bridge::Pump() {
  while (!ended_) {
    if (pos_ == len_) pos_ = len_ = 0;
    // Keeps at least 64 KiB free for the next read; an empty buffer starts at 256 KiB and each
    // growth at least doubles it.
    if (out_.size() - len_ < 65536) out_.resize(std::max<size_t>(2 * out_.size(), len_ + 262144));
    ssize_t r = ::recv(fd_, out_.data() + len_, out_.size() - len_, 0);
    if (r > 0) {
      len_ += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    ended_ = true;
  }
}

// Returns once the link has ended, want bytes or a whole answer are there, or ms have passed. A
// negative ms sets no limit.
void Bridge::Wait(int ms, size_t want) {
  auto end = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  while (true) {
    Pump();
    if (ended_ || Available() >= want || AnswerEnd() > 0) return;
    int left = ms < 0 ? -1 : MsLeft(end);
    if (left == 0) return;
    pollfd pf{fd_, POLLIN, 0};
    if (::poll(&pf, 1, left) < 0 && errno != EINTR) return;
  }
}

// Length of the first answer with its newline, or 0 while it is incomplete. For #15hello and a
// newline the block ends at 2 + 1 + 5 = 8, so the result is 9.
size_t Bridge::AnswerEnd() const {
  const char* p = out_.data() + pos_;
  size_t n = Available();
  if (n == 0) return 0;
  auto lineEnd = [&](size_t from) -> size_t {
    const void* lf = from < n ? std::memchr(p + from, '\n', n - from) : nullptr;
    return lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) + 1 : 0;
  };
  if (p[0] != '#' || n < 2) return p[0] == '#' ? 0 : lineEnd(0);
  if (p[1] < '1' || p[1] > '9') return lineEnd(1);
  size_t digits = static_cast<size_t>(p[1] - '0');
  if (n < 2 + digits) return 0;
  size_t length = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (p[2 + i] < '0' || p[2 + i] > '9') return lineEnd(1);
    length = length * 10 + static_cast<size_t>(p[2 + i] - '0');
  }
  size_t end = 2 + digits + length;
  // A block counts as whole only when a byte behind it has come, since its newline may arrive
  // later.
  if (n <= end) return 0;
  return p[end] == '\n' ? end + 1 : end;
}

void Bridge::Take(size_t n) {
  pos_ += n < Available() ? n : Available();
  if (pos_ == len_) pos_ = len_ = 0;
}

void Bridge::Clear() {
  Pump();
  pos_ = len_ = 0;
}

// ms bounds each wait, not the whole read. After false, part of the data may already be in p.
bool RecvExact(int fd, uint8_t* p, size_t n, int ms) {
  while (n > 0) {
    pollfd pf{fd, POLLIN, 0};
    int rc = ::poll(&pf, 1, ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool SendBytes(int fd, const uint8_t* p, size_t n, bool more) {
  while (n > 0) {
    // MSG_MORE lets the kernel hold back a short segment to join it with the next send.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int AcceptClient(int listener) {
  int fd;
  do fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace scopesim
