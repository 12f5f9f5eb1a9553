#pragma once
// A plain socket to the simulated instrument, the baseline the link's
// transfers are measured against.
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

inline bool SendLine(int fd, const std::string& line) {
  std::string l = line + "\n";
  return ::send(fd, l.data(), l.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(l.size());
}

inline bool RecvAll(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}
