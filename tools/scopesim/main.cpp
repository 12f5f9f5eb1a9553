// scopesim: a simulated oscilloscope speaking SCPI over a raw TCP socket on
// the loopback interface. It is the peer of the integration tests and the
// instrument of the demo.
//
// How to extend it:
//   - A setting that "X value" stores and "X?" answers is one row of the
//     settings table (settings.cpp); acquisition and waveform transfer live in
//     waveform.cpp, the known input signals in signals.h, the status registers
//     and run control in status.cpp.
//   - Other new state goes into SimState (model.h).
//   - A new command is one row of the table in BuildTable (model.cpp): a
//     header pattern in the long mixed-case form (":TRIGger:EDGE:SLOPe",
//     "CHANnel#" for a numbered keyword, "[:SOURce]" for an optional one, a
//     trailing '?' for the query) and a handler that reads or changes the
//     state and fills the Response (Text or Block, always with the "#8"
//     header). Headers and keyword parameters match in their short and
//     long forms only, as on the instrument; unknown headers queue
//     -113,"Undefined header" by themselves.
//   - Delivery faults belong to the Session (session.h), which every
//     transport feeds, not to the model; faults in the instrument's own
//     answers (a "+0" preamble, an empty block) are SimState knobs.
//
// Usage: see --help (Usage below). --port 0 (the default) takes a free port.
// The port is printed on stdout as "PORT <n>" once the socket listens, and
// written to --port-file. With --vxi11 that port is a port mapper's, leading
// to a VXI-11 core channel; with --hislip it is a HiSLIP server's (lan.h).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lan.h"
#include "model.h"
#include "session.h"

namespace {

struct Options {
  int port = 0;
  std::string portFile;
  std::string logFile;
  scopesim::Faults faults;
  bool floodErrors = false;
  bool zeroPreamble = false;
  bool preambleGlitch = false;
  bool emptyBlock = false;
  long long blockSize = -1;
  enum class Transport { Socket, Vxi11, Hislip } transport = Transport::Socket;
};

const char* const kHelp =
    "Usage: scopesim [options]\n"
    "  --port N             listen on this loopback port (0: a free one)\n"
    "  --port-file PATH     write the port there once listening\n"
    "  --log PATH           log every received line\n"
    "  --vxi11              speak VXI-11: the port is a port mapper's\n"
    "  --hislip             speak HiSLIP on the port\n"
    "  --help               this list\n"
    "Field troubles:\n"
    "  --silent             never answer\n"
    "  --delay-ms N         wait N ms before each answer\n"
    "  --slow-first-ms N    the first answer after connecting waits N ms\n"
    "  --split-ms N         answers come in several TCP pieces N ms apart,\n"
    "                       the final line feed alone\n"
    "  --late-answer N      answer N of a connection (1: the first) arrives only\n"
    "                       after the next command was written\n"
    "  --zero-preamble      once after a setting changes, the preamble is \"+0\"\n"
    "                       in every field\n"
    "  --preamble-glitch    the first preamble query after each acquisition\n"
    "                       (\":DIGitize\", \":SINGle\", \":RUN\") answers \"+0\" alone\n"
    "  --empty-block        waveform data comes as \"#800000000\" with no data\n"
    "  --drop-after N       close the connection on receiving line N\n"
    "  --drop-mid-block     close the connection halfway through a block\n"
    "  --flood-errors       every error query answers an error\n"
    "  --block-size N       waveform data blocks carry N bytes of one sine period\n"
    "  --oversize-block     a waveform block larger than the instrument's memory\n";

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "scopesim: %s\n%s", why, kHelp);
  std::exit(2);
}

long long Number(int& i, int argc, char** argv) {
  if (i + 1 >= argc) Usage("missing number");
  char* end = nullptr;
  long long v = std::strtoll(argv[++i], &end, 10);
  if (!end || *end || v < 0) Usage("bad number");
  return v;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--port") o.port = static_cast<int>(Number(i, argc, argv));
    else if (a == "--port-file" && i + 1 < argc) o.portFile = argv[++i];
    else if (a == "--log" && i + 1 < argc) o.logFile = argv[++i];
    else if (a == "--silent") o.faults.silent = true;
    else if (a == "--delay-ms") o.faults.delayMs = static_cast<int>(Number(i, argc, argv));
    else if (a == "--slow-first-ms") o.faults.slowFirstMs = static_cast<int>(Number(i, argc, argv));
    else if (a == "--split-ms") o.faults.splitMs = static_cast<int>(Number(i, argc, argv));
    else if (a == "--late-answer") o.faults.lateAnswer = static_cast<long>(Number(i, argc, argv));
    else if (a == "--zero-preamble") o.zeroPreamble = true;
    else if (a == "--preamble-glitch") o.preambleGlitch = true;
    else if (a == "--empty-block") o.emptyBlock = true;
    else if (a == "--drop-after") o.faults.dropAfter = static_cast<long>(Number(i, argc, argv));
    else if (a == "--drop-mid-block") o.faults.dropMidBlock = true;
    else if (a == "--flood-errors") o.floodErrors = true;
    else if (a == "--block-size") o.blockSize = Number(i, argc, argv);
    else if (a == "--oversize-block") o.blockSize = 5000001;
    else if (a == "--vxi11") o.transport = Options::Transport::Vxi11;
    else if (a == "--hislip") o.transport = Options::Transport::Hislip;
    else Usage(("unknown option " + a).c_str());
  }
  if (o.port < 0 || o.port > 65535) Usage("bad port");
  return o;
}

bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void WritePortFile(const std::string& path, int port) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) Usage("cannot write the port file");
  std::fprintf(f, "%d\n", port);
  std::fclose(f);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) Usage("cannot write the port file");
}

// Serves one connection until the peer closes it or a fault drops it.
void Serve(int fd, scopesim::Instrument& inst, const scopesim::Faults& faults, FILE* log) {
  scopesim::Session session(inst, faults, log, [fd](const char* p, size_t n, bool) { return SendAll(fd, p, n); });
  scopesim::LineFeeder lines;
  char buf[65536];
  while (true) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !lines.Feed(session, buf, static_cast<size_t>(n))) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o = ParseOptions(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);

  FILE* log = nullptr;
  if (!o.logFile.empty() && !(log = std::fopen(o.logFile.c_str(), "w"))) Usage("cannot open the log");

  uint16_t port = 0;
  const int ls = scopesim::ListenLoopback(static_cast<uint16_t>(o.port), port);
  if (ls < 0) {
    std::perror("scopesim: listen");
    return 1;
  }
  if (!o.portFile.empty()) WritePortFile(o.portFile, port);
  std::printf("PORT %d\n", port);
  std::fflush(stdout);

  scopesim::Instrument inst;
  inst.State().floodErrors = o.floodErrors;
  inst.State().zeroPreamble = o.zeroPreamble;
  inst.State().preambleGlitch = o.preambleGlitch;
  inst.State().emptyBlock = o.emptyBlock;
  if (o.blockSize >= 0) inst.State().rawBlockBytes = o.blockSize;

  auto makeSession = [&](scopesim::Session::Send send) {
    return std::make_unique<scopesim::Session>(inst, o.faults, log, std::move(send));
  };
  if (o.transport == Options::Transport::Vxi11) return scopesim::RunVxi11(ls, makeSession);
  if (o.transport == Options::Transport::Hislip) return scopesim::RunHislip(ls, makeSession);

  // One connection at a time, one after another (programs reconnect).
  while (true) {
    const int fd = scopesim::AcceptClient(ls);
    if (fd < 0) {
      std::perror("scopesim: accept");
      return 1;
    }
    Serve(fd, inst, o.faults, log);
    ::close(fd);
  }
}
