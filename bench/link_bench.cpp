// A 524,288-byte block from the simulated oscilloscope over loopback: through
// QueryBlock (write, formatted block read, flushes, error drain) over the raw
// socket, VXI-11 and HiSLIP, beside a plain socket read of the same bytes.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "instrument/link.h"
#include "platform/settings_store.h"
#include "platform/ui_seams.h"
#include "platform/visa/visa.h"
#include "support/scopesim_process.h"

#include "plain_socket.h"

namespace {

// Each case starts a simulator process of its own that serves blocks of this size, connects once,
// and then times one query and its full reply per iteration. BM_QueryBlock goes through the
// program's link and runs once per transport; BM_PlainSocketRead sends the same query by hand, so
// the difference is the cost of the link. Both count payload bytes only, which keeps their rates
// comparable.
constexpr int32_t kBlockBytes = 524288;

void BM_QueryBlock(benchmark::State& state) {
  const auto transport = static_cast<SimTransport>(state.range(0));
  state.SetLabel(TransportName(transport));
  ScopeSimProcess sim(WithTransport(transport, {"--block-size", std::to_string(kBlockBytes)}));
  platform::FakeUi ui;
  // The settings, library list, port mapper port and address must all be in place before
  // OpenInstrument, which makes the connection.
  platform::UseMemorySettings();
  platform::visa::SetLibraryCandidates({});
  platform::visa::SetPortMapperPort(static_cast<uint16_t>(sim.Port()));
  instrument::VisaAddress = sim.Address();
  instrument::OpenInstrument();
  // A skipped state gives the loop below no iterations, so control passes straight on to
  // CloseInstrument.
  if (!instrument::Connected) state.SkipWithError("no link");
  for (auto _ : state) {
    if (instrument::QueryBlock(":WAVeform:DATA?") != kBlockBytes) {
      state.SkipWithError("short block");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(instrument::ByteBuffer.data());
  }
  instrument::CloseInstrument();
  state.SetBytesProcessed(state.iterations() * kBlockBytes);
}

void BM_PlainSocketRead(benchmark::State& state) {
  ScopeSimProcess sim({"--block-size", std::to_string(kBlockBytes)});
  const int fd = ConnectLoopback(sim.Port());
  if (fd < 0) state.SkipWithError("no connection");
  // The full reply is 10 + 524288 + 1 = 524299 bytes, so 64 spare bytes cover the header and the
  // line feed.
  std::vector<char> buf(kBlockBytes + 64);
  const std::string cmd = ":WAVeform:DATA?\n";
  const size_t header = 10;  // "#8" and eight digits of length
  for (auto _ : state) {
    ::send(fd, cmd.data(), cmd.size(), MSG_NOSIGNAL);
    // Reads the closing line feed too; left in the socket, it would become the first byte of the
    // next reply and shift every later block.
    if (!RecvAll(fd, buf.data(), header + kBlockBytes + 1)) {
      state.SkipWithError("short block");
      break;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * kBlockBytes);
}

}  // namespace

BENCHMARK(BM_QueryBlock)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(static_cast<int>(SimTransport::Socket))
    ->Arg(static_cast<int>(SimTransport::Vxi11))
    ->Arg(static_cast<int>(SimTransport::Hislip));
BENCHMARK(BM_PlainSocketRead)->Unit(benchmark::kMicrosecond);
