#pragma once
// The LAN instrument protocols beside the raw socket: VXI-11 (with a port
// mapper of its own) and HiSLIP. Each connection's commands go to a Session
// of its own in the connection's own thread, as the raw socket's do, so
// every fault flag acts the same on every transport; the end of each answer
// the Session sends becomes the protocol's end of message.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "session.h"

namespace scopesim {

// A new conversation answering through send: one for each link, and a fresh
// one after a device clear (input, answers and answers still being made go).
using SessionMaker = std::function<std::unique_ptr<Session>(Session::Send send)>;

// Cuts received bytes into the lines a Session takes.
class LineFeeder {
 public:
  // False once the session closes the connection.
  bool Feed(Session& session, const char* p, size_t n);
  // Drops a line not yet ended.
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

// Serve until killed. The listening sockets are bound and announced already:
// for VXI-11 it is the port mapper's (the core channel takes a free port),
// for HiSLIP the server's.
int RunVxi11(int portMapperListener, const SessionMaker& makeSession);
int RunHislip(int listener, const SessionMaker& makeSession);

// Reads exactly n bytes from a blocking socket, waiting at most ms for each
// piece; false on end, error or time-out.
bool RecvExact(int fd, uint8_t* p, size_t n, int ms);
// Some bytes to send: a header, a payload, padding.
struct Bytes {
  const void* p;
  size_t n;
};
// Sends the parts in order, in one write where the socket takes them all;
// false when the peer is gone.
bool SendBytes(int fd, std::initializer_list<Bytes> parts);
// A connection taken from the listener, with Nagle's delay off; -1 on error.
int AcceptClient(int listener);
// A socket listening on the loopback port (0: a free one), the port it got
// in bound; -1 on error.
int ListenLoopback(uint16_t port, uint16_t& bound);

}  // namespace scopesim
