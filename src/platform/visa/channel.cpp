#include "platform/visa/channel.h"

#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/ui_seams.h"

namespace platform::visa {
namespace {

using Clock = std::chrono::steady_clock;

// The driver refuses shorter time-outs.
constexpr uint32_t kUsbtmcMinTimeoutMs = 100;

// Milliseconds until a deadline for poll(); -1 waits for ever.
class Deadline {
 public:
  explicit Deadline(uint32_t ms) : infinite_(ms == VI_TMO_INFINITE), end_(Clock::now() + std::chrono::milliseconds(ms)) {}
  int Remaining() const {
    if (infinite_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    // A spent deadline gives 0 and never a negative number, which poll() would take as waiting for
    // ever.
    if (left <= 0) return 0;
    // A uint32_t time-out can exceed an int: 3000000000 ms is cut to INT_MAX instead of turning
    // negative.
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
  }

 private:
  bool infinite_;
  Clock::time_point end_;
};

// A wait on the instrument is cut into slices, and the window is kept painted
// between them: a slow answer never freezes it.
constexpr int kWaitSliceMs = 25;

// poll() over ms (-1 for ever) in slices, the same result as one poll. Each
// time it has to wait it keeps the window painted first.
int SlicedPoll(pollfd& p, int ms) {
  const Deadline d(ms < 0 ? VI_TMO_INFINITE : static_cast<uint32_t>(ms));
  // A descriptor that is ready already returns here without painting, and ms 0 makes this the only
  // poll.
  int rc = ::poll(&p, 1, 0);
  while (rc == 0 && d.Remaining() != 0) {
    platform::WhileWaiting();
    // Asked again because painting took time too. If painting took none, 60 ms would be polled as
    // 25, 25 and 10; a 0 here still gives one last look.
    const int left = d.Remaining();
    rc = ::poll(&p, 1, left < 0 || left > kWaitSliceMs ? kWaitSliceMs : left);
  }
  return rc;
}

// The name look-up in force (SetHostLookup).
HostLookup g_hostLookup = ::getaddrinfo;

// One name look-up on a thread of its own, so that its wait can be sliced
// and given up on. The waiter and the thread share it; whichever lets go
// last frees what the look-up found.
struct PendingLookup {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  int rc = EAI_AGAIN;
  addrinfo* list = nullptr;
  ~PendingLookup() {
    if (list) ::freeaddrinfo(list);
  }
};

// Resolves host:port before the deadline: 0 with the list (the caller frees
// it) or getaddrinfo's code; timedOut when the deadline came first. An
// address in numbers is taken at once, without a name server.
int Resolve(const std::string& host, const std::string& service, const Deadline& d, addrinfo*& list,
            bool& timedOut) {
  timedOut = false;
  list = nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != EAI_NONAME) return rc;
  hints.ai_flags = AI_NUMERICSERV;
  auto pending = std::make_shared<PendingLookup>();
  HostLookup lookup = g_hostLookup;
  try {
    std::thread([pending, lookup, host, service, hints] {
      addrinfo* found = nullptr;
      const int r = lookup(host.c_str(), service.c_str(), &hints, &found);
      const std::lock_guard<std::mutex> lock(pending->m);
      pending->rc = r;
      pending->list = found;
      pending->done = true;
      pending->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return lookup(host.c_str(), service.c_str(), &hints, &list);  // no thread to spare: wait here
  }
  std::unique_lock<std::mutex> lock(pending->m);
  while (!pending->done) {
    if (d.Remaining() == 0) {
      timedOut = true;
      return EAI_AGAIN;
    }
    lock.unlock();
    platform::WhileWaiting();
    lock.lock();
    const int left = d.Remaining();
    pending->cv.wait_for(lock, std::chrono::milliseconds(left < 0 || left > kWaitSliceMs ? kWaitSliceMs : left),
                         [&] { return pending->done; });
  }
  if (pending->rc == 0) list = std::exchange(pending->list, nullptr);
  return pending->rc;
}

bool LostPeer(int err) { return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == ENODEV || err == ESHUTDOWN; }

class FdChannel : public Channel {
 public:
  FdChannel(int fd, uint32_t timeoutMs) : fd_(fd), timeout_(timeoutMs) {
    struct stat st{};
    // send() works on sockets only, so Write must know the kind of descriptor. If fstat fails, it
    // is treated as no socket and plain write() is used.
    isSocket_ = fstat(fd_, &st) == 0 && S_ISSOCK(st.st_mode);
    SetBlocking(false);
  }
  ~FdChannel() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // One deadline covers all n bytes, however many partial writes they take. After an error some
  // bytes may already have gone out, and the caller isn't told how many.
  ViStatus Write(const uint8_t* data, size_t n) override {
    Deadline d(timeout_);
    size_t done = 0;
    while (done < n) {
      // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, which LostPeer knows; otherwise
      // SIGPIPE would by default end the program.
      ssize_t w = isSocket_ ? ::send(fd_, data + done, n - done, MSG_NOSIGNAL) : ::write(fd_, data + done, n - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        ViStatus s = Wait(POLLOUT, d.Remaining());
        if (s != VI_SUCCESS) return s;
        continue;
      }
      return w < 0 && LostPeer(errno) ? VI_ERROR_CONN_LOST : VI_ERROR_IO;
    }
    return VI_SUCCESS;
  }

  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override { return Read(data, max, got, true); }
  ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) override { return Read(data, max, got, false); }

  // Takes effect with the next operation, as each one builds its Deadline from timeout_ when it
  // starts.
  ViStatus SetTimeout(uint32_t ms) override {
    timeout_ = ms;
    return VI_SUCCESS;
  }

 protected:
  void SetBlocking(bool blocking) {
    // The flags are read first so that only O_NONBLOCK changes and the others stay as they were.
    int fl = fcntl(fd_, F_GETFL);
    if (fl >= 0) fcntl(fd_, F_SETFL, blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK));
  }

  // One read; with wait it waits up to the time-out for the first byte.
  ViStatus Read(uint8_t* data, size_t max, size_t& got, bool wait) {
    got = 0;
    Deadline d(timeout_);
    while (true) {
      ssize_t r = ::read(fd_, data, max);
      if (r > 0) {
        got = static_cast<size_t>(r);
        return VI_SUCCESS;
      }
      // End of stream: the peer closed. A read with max 0 returns 0 as well, so callers must ask
      // for at least one byte.
      if (r == 0) return VI_ERROR_CONN_LOST;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return LostPeer(errno) ? VI_ERROR_CONN_LOST : VI_ERROR_IO;
      // Success with got still 0 is how ReadAvailable says that nothing has arrived.
      if (!wait) return VI_SUCCESS;
      ViStatus s = Wait(POLLIN, d.Remaining());
      if (s != VI_SUCCESS) return s;
    }
  }

  // Waits for the event; VI_ERROR_TMO when the time is up.
  ViStatus Wait(short events, int ms) {
    while (true) {
      pollfd p{fd_, events, 0};
      int rc = SlicedPoll(p, ms);
      if (rc > 0) return VI_SUCCESS;  // also on POLLHUP/POLLERR: the next call tells
      if (rc == 0) return VI_ERROR_TMO;
      if (errno != EINTR) return VI_ERROR_IO;
    }
  }

  int fd_;
  uint32_t timeout_;
  bool isSocket_ = false;
};

class UsbtmcChannel : public FdChannel {
 public:
  // The base constructor has made the descriptor non-blocking. Only when the driver takes the
  // time-out is that undone, because then the driver ends a wait that lasts too long. Where the
  // ioctl fails, as on a socket pair, the polled paths stay in use.
  UsbtmcChannel(int fd, uint32_t timeoutMs) : FdChannel(fd, timeoutMs) {
    uint32_t t = DriverTimeout(timeoutMs);
    driverTimed_ = ::ioctl(fd_, USBTMC_IOCTL_SET_TIMEOUT, &t) == 0;
    if (driverTimed_) SetBlocking(true);
  }

  ViStatus Write(const uint8_t* data, size_t n) override {
    if (!driverTimed_) return FdChannel::Write(data, n);
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, data + done, n - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      // DriverError reads errno, so no other call may come between the failed write and this one.
      return DriverError();
    }
    return VI_SUCCESS;
  }

  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override {
    if (!driverTimed_) return FdChannel::ReadSome(data, max, got);
    got = 0;
    platform::WhileWaiting();  // the driver's read blocks and cannot be sliced
    while (true) {
      ssize_t r = ::read(fd_, data, max);
      if (r > 0) {
        got = static_cast<size_t>(r);
        return VI_SUCCESS;
      }
      if (r == 0) return VI_ERROR_TMO;  // the device sent an empty message
      if (errno == EINTR) continue;
      return DriverError();
    }
  }

  // The driver fetches data only when asked, so nothing arrives unasked.
  ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) override {
    got = 0;
    return driverTimed_ ? VI_SUCCESS : FdChannel::ReadAvailable(data, max, got);
  }

  // A late answer waits in the device's output queue: clear it.
  bool AnswerInterrupted() override { return driverTimed_ && ::ioctl(fd_, USBTMC_IOCTL_CLEAR) == 0; }

  // The base keeps the time-out as asked, while the driver may get a longer one: 20 ms is stored
  // as 20 but set as 100.
  ViStatus SetTimeout(uint32_t ms) override {
    FdChannel::SetTimeout(ms);
    if (!driverTimed_) return VI_SUCCESS;
    uint32_t t = DriverTimeout(ms);
    return ::ioctl(fd_, USBTMC_IOCTL_SET_TIMEOUT, &t) == 0 ? VI_SUCCESS : VI_ERROR_NSUP_ATTR_STATE;
  }

 private:
  static uint32_t DriverTimeout(uint32_t ms) { return ms < kUsbtmcMinTimeoutMs ? kUsbtmcMinTimeoutMs : ms; }
  static ViStatus DriverError() {
    if (errno == ETIMEDOUT) return VI_ERROR_TMO;
    return LostPeer(errno) ? VI_ERROR_CONN_LOST : VI_ERROR_IO;
  }
  bool driverTimed_ = false;
};

}  // namespace

void SetHostLookup(HostLookup lookup) { g_hostLookup = lookup ? std::move(lookup) : HostLookup(::getaddrinfo); }

std::unique_ptr<Channel> MakeFdChannel(int fd, uint32_t timeoutMs) {
  return std::make_unique<FdChannel>(fd, timeoutMs);
}

std::unique_ptr<Channel> MakeUsbtmcChannel(int fd, uint32_t timeoutMs) {
  return std::make_unique<UsbtmcChannel>(fd, timeoutMs);
}

std::unique_ptr<Channel> ConnectTcp(const std::string& host, uint16_t port, uint32_t openTimeoutMs,
                                    uint32_t ioTimeoutMs, ViStatus& status, std::string& detail) {
  const Deadline d(openTimeoutMs);
  const std::string where = host + " port " + std::to_string(port);
  addrinfo* list = nullptr;
  bool timedOut = false;
  const int found = Resolve(host, std::to_string(port), d, list, timedOut);
  if (found != 0 || !list) {
    if (list) ::freeaddrinfo(list);
    // Name servers that give up or do not answer in time say nothing about
    // the name: that is a time-out, not an unknown host.
    if (timedOut || found == EAI_AGAIN) {
      status = VI_ERROR_TMO;
      detail = "no answer from the name servers for " + host + (timedOut ? " within the open time-out" : "");
    } else {
      status = VI_ERROR_RSRC_NFOUND;
      detail = "unknown host " + host;
    }
    return nullptr;
  }
  status = VI_ERROR_RSRC_NFOUND;
  detail = "no connection to " + where;
  std::unique_ptr<Channel> result;
  for (addrinfo* a = list; a && !result; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int pr;
      do pr = SlicedPoll(p, d.Remaining());
      while (pr < 0 && errno == EINTR);
      if (pr == 0) {
        ::close(fd);
        status = VI_ERROR_TMO;
        detail = "no answer from " + where + " within " + std::to_string(openTimeoutMs) + " ms";
        break;
      }
      int err = 0;
      socklen_t len = sizeof err;
      rc = (pr > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ? 0 : -1;
      if (rc != 0) errno = err ? err : EIO;
    }
    if (rc != 0) {
      detail = std::string(errno == ECONNREFUSED ? "connection refused by " : "no connection to ") + where +
               " (" + std::strerror(errno) + ")";
      ::close(fd);
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    result = MakeFdChannel(fd, ioTimeoutMs);
    status = VI_SUCCESS;
    detail.clear();
  }
  ::freeaddrinfo(list);
  return result;
}

}  // namespace platform::visa
