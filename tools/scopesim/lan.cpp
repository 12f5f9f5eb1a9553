/*
 * Carries bytes between TCP sockets and the Sessions that answer them. A listener opened on the
 * loopback interface yields clients, whose received bytes LineFeeder cuts at line feeds and hands
 * to a Session one line at a time. RecvExact and SendBytes hide short transfers and interrupted
 * calls, so a caller sees a whole transfer or false.
 */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lan.h"

namespace scopesim {

bool LineFeeder::Feed(Session& session, const char* p, size_t n) {
  pending_.append(p, n);
  size_t start = 0;
  bool open = true;
  for (size_t lf; open && (lf = pending_.find('\n', start)) != std::string::npos; start = lf + 1)
    open = session.Receive(pending_.substr(start, lf - start));
  // The tail without a line feed waits for the next call: "*IDN?\n:RU" delivers "*IDN?" and keeps
  // ":RU".
  pending_.erase(0, start);
  return open;
}

bool RecvExact(int fd, uint8_t* p, size_t n, int ms) {
  while (n > 0) {
    pollfd pf{fd, POLLIN, 0};
    // The wait starts anew for each piece, so a slow peer can stretch the whole read well beyond
    // ms.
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

bool SendBytes(int fd, std::initializer_list<Bytes> parts) {
  iovec v[4];
  int count = 0;
  for (const Bytes& b : parts) {
    if (b.n == 0) continue;
    if (count == 4) return false;
    v[count++] = {const_cast<void*>(b.p), b.n};
  }
  iovec* at = v;
  while (count > 0) {
    msghdr m{};
    m.msg_iov = at;
    m.msg_iovlen = static_cast<size_t>(count);
    ssize_t w = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    auto done = static_cast<size_t>(w);
    // Skips the parts sent whole, then moves into the one cut short: with parts of 16 and 100
    // bytes and 20 written, the second resumes 4 bytes in with 96 left.
    while (count > 0 && done >= at->iov_len) {
      done -= at->iov_len;
      ++at;
      --count;
    }
    if (count > 0) {
      at->iov_base = static_cast<char*>(at->iov_base) + done;
      at->iov_len -= done;
    }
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

int ListenLoopback(uint16_t port, uint16_t& bound) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  bound = ntohs(addr.sin_port);
  return fd;
}

}  // namespace scopesim
