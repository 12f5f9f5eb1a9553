#pragma once
// Runs the simulated oscilloscope as a child process on a free loopback port
// with a log of every line it receives. Free of any test framework, so the
// benchmarks use it too.
#include <sys/types.h>

#include <string>
#include <vector>

// The transports scopesim answers over.
enum class SimTransport { Socket, Vxi11, Hislip };
const char* TransportName(SimTransport t);
// The flags with the one that chooses the transport added.
std::vector<std::string> WithTransport(SimTransport t, std::vector<std::string> flags);

class ScopeSimProcess {
 public:
  // Starts scopesim with these extra flags (e.g. {"--silent"}) and waits
  // (bounded) until it listens. Throws std::runtime_error when it cannot.
  explicit ScopeSimProcess(const std::vector<std::string>& flags = {});
  ~ScopeSimProcess();
  ScopeSimProcess(const ScopeSimProcess&) = delete;
  ScopeSimProcess& operator=(const ScopeSimProcess&) = delete;

  // The raw socket's, the port mapper's (--vxi11) or the HiSLIP server's.
  int Port() const { return port_; }
  // "TCPIP0::127.0.0.1::<port>::SOCKET", "TCPIP0::127.0.0.1::inst0::INSTR"
  // (its port mapper at Port()) or "TCPIP0::127.0.0.1::hislip0,<port>::INSTR".
  std::string Address() const;
  // Every line received so far, in order, without line feeds.
  std::vector<std::string> Lines() const;

 private:
  SimTransport transport_ = SimTransport::Socket;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  std::string log_;
};

// Sends one line over a fresh plain socket and returns the raw answer: one
// text line, or a whole definite-length block with its header and line feed.
std::string RawQuery(int port, const std::string& line);
