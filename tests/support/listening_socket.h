#pragma once
// A plain listening socket on loopback: the stand-in for an instrument that
// must never be contacted.
#include <cstdint>

class ListeningSocket {
 public:
  ListeningSocket();  // a free port on 127.0.0.1
  ~ListeningSocket();
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  bool ok() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }
  // Runs queued Qt events for up to ms and tells whether anybody connected.
  bool ConnectedWithin(int ms);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};
