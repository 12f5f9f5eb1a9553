/*
 * Launches scopesim as a child process, learns its port from the line it prints, and on
 * destruction ends it and removes its temporary folder. The constructor settles the transport and
 * log path first, then spawns the process with its standard output on a pipe and parses the port
 * from there. Address() combines that port with the transport, and Lines() rereads the log file on
 * each call. RawQuery() stands apart: it talks to a loopback port over a socket of its own.
 */
#include "support/scopesim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

// The deadline is fixed once and each poll gets only the time left, so output that trickles in
// cannot stretch the wait. On a timeout, end of file or error the partial text is returned, and
// the caller judges it.
std::string ReadPortLine(int fd) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (got.find('\n') == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) break;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace

const char* TransportName(SimTransport t) {
  switch (t) {
    case SimTransport::Socket: return "Socket";
    case SimTransport::Vxi11: return "Vxi11";
    case SimTransport::Hislip: return "Hislip";
  }
  return "?";
}

std::vector<std::string> WithTransport(SimTransport t, std::vector<std::string> flags) {
  if (t == SimTransport::Vxi11) flags.push_back("--vxi11");
  if (t == SimTransport::Hislip) flags.push_back("--hislip");
  return flags;
}

ScopeSimProcess::ScopeSimProcess(const std::vector<std::string>& flags) {
  // The transport is read back from the flags, so Address() agrees with what the child was told;
  // if both flags are present, the later one wins.
  for (const auto& f : flags) {
    if (f == "--vxi11") transport_ = SimTransport::Vxi11;
    if (f == "--hislip") transport_ = SimTransport::Hislip;
  }
  char tmpl[] = "/tmp/scopesim-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("no temp dir");
  dir_ = tmpl;
  log_ = dir_ + "/received.log";

  std::vector<std::string> args = {SCOPESIM_PATH, "--port", "0", "--log", log_};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  // These pointers refer to the strings inside args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the duplicate made on its
  // standard output does not inherit that flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  int rc = ::posix_spawn(&pid_, SCOPESIM_PATH, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start scopesim");
  }
  // The parent's write end is closed by now, so a child that exits early gives end of file here
  // instead of using up the time-out.
  std::string line = ReadPortLine(out[0]);
  ::close(out[0]);
  if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("scopesim did not start: " + line);
  port_ = std::atoi(line.c_str() + 5);
}

ScopeSimProcess::~ScopeSimProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string ScopeSimProcess::Address() const {
  if (transport_ == SimTransport::Vxi11) return "TCPIP0::127.0.0.1::inst0::INSTR";
  if (transport_ == SimTransport::Hislip) return "TCPIP0::127.0.0.1::hislip0," + std::to_string(port_) + "::INSTR";
  return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
}

std::vector<std::string> ScopeSimProcess::Lines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

std::string RawQuery(int port, const std::string& line) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) ::close(fd);
    return {};
  }
  std::string cmd = line + "\n";
  ::send(fd, cmd.data(), cmd.size(), MSG_NOSIGNAL);
  std::string got;
  size_t want = std::string::npos;  // total size once the block header is known
  char buf[65536];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole answer; on expiry whatever has arrived
    // is returned.
    if (::poll(&p, 1, 5000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    if (want == std::string::npos && !got.empty() && got[0] == '#' && got.size() >= 2) {
      size_t digits = static_cast<size_t>(got[1] - '0');
      // For "#800001000" digits is 8 and the length 1000, so want is 2 + 8 + 1000 + 1 = 1011, the
      // last byte being the line feed.
      if (got.size() >= 2 + digits) want = 2 + digits + std::stoull(got.substr(2, digits)) + 1;
    } else if (want == std::string::npos && got[0] != '#' && got.find('\n') != std::string::npos) {
      break;
    }
  }
  ::close(fd);
  return got;
}
