#pragma once
// The LAN instrument protocols beside the raw socket: VXI-11 (with a port
// mapper of its own) and HiSLIP. Both carry the same SCPI byte stream as the
// raw socket: each connection's stream is served by the raw socket's own
// code, so every fault flag acts the same on every transport.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace scopesim {

// Serves a raw SCPI stream on fd until the peer closes it or a fault drops
// it (the socket server's per-connection loop).
using StreamServer = std::function<void(int fd)>;

// One connection's raw stream, served in a thread of its own on a socket
// pair: commands go in, the answers collect here.
class Bridge {
 public:
  explicit Bridge(const StreamServer& serve);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Hands over command bytes; false once the stream is gone.
  bool Put(const uint8_t* p, size_t n);
  // Takes in the answer bytes that have come, without waiting.
  void Pump();
  // Waits up to ms (-1: for ever) until want bytes or a whole answer are
  // there, or the stream has ended.
  void Wait(int ms, size_t want);
  size_t Available() const { return len_ - pos_; }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(out_.data()) + pos_; }
  // Bytes up to the end of the first answer (a line through its line feed,
  // a definite-length block through the line feed after it); 0 when the
  // first answer is not all there.
  size_t AnswerEnd() const;
  void Take(size_t n);
  // Drops the answers waiting (a device clear).
  void Clear();
  // The stream was closed from the instrument's side.
  bool Ended() const { return ended_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool ended_ = false;
  std::vector<char> out_;  // answer bytes pos_ to len_ not yet taken
  size_t pos_ = 0, len_ = 0;
  std::thread thread_;
};

// Serve until killed. The listening sockets are bound and announced already:
// for VXI-11 it is the port mapper's (the core channel takes a free port),
// for HiSLIP the server's.
int RunVxi11(int portMapperListener, const StreamServer& serve);
int RunHislip(int listener, const StreamServer& serve);

// Reads exactly n bytes from a blocking socket, waiting at most ms for each
// piece; false on end, error or time-out.
bool RecvExact(int fd, uint8_t* p, size_t n, int ms);
// more: further bytes follow at once (held back for one segment).
bool SendBytes(int fd, const uint8_t* p, size_t n, bool more = false);
// A connection taken from the listener, with Nagle's delay off; -1 on error.
int AcceptClient(int listener);

}  // namespace scopesim
