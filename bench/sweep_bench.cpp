// A full sweep of four displayed channels at 524,288 points each from the
// simulated oscilloscope on loopback (read-back, four downloads with one
// digitize, scaling, redraw of a 1600 x 1000 screen), the four downloads
// alone, and beside them the raw transfer of the same blocks over a plain
// socket (one digitize, then the four blocks). Each reports the process's
// peak resident memory (VmHWM) when it ends; run one at a time
// (--benchmark_filter) to see each one's own peak.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/download.h"
#include "acquisition/sample_store.h"
#include "acquisition/sweep.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/settings_store.h"
#include "platform/ui_seams.h"
#include "platform/visa/visa.h"
#include "support/scopesim_process.h"

#include "bench_app.h"
#include "plain_socket.h"

namespace {

constexpr int32_t kAsked = 524288;  // 2^19, what a download asks for
constexpr int32_t kPoints = 500000;  // what the instrument sends for it
constexpr int kChannels = 4;

// Every channel on; 100 us/div gives 1,000,000 acquired points at 1 GSa/s,
// of which a download asks for 2^19 and the instrument sends 500,000.
const char* const kSetup[] = {":CHANnel1:DISPlay 1", ":CHANnel2:DISPlay 1", ":CHANnel3:DISPlay 1",
                              ":CHANnel4:DISPlay 1", ":TIMebase:SCALe .0001", ":TRIGger:EDGE:SOURce CHANnel1"};

double PeakResidentMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;  // kB
  return 0;
}

struct Link {
  explicit Link(ScopeSimProcess& sim) {
    platform::UseMemorySettings();
    platform::visa::SetLibraryCandidates({});
    instrument::VisaAddress = sim.Address();
    instrument::OpenInstrument();
    for (const char* c : kSetup) instrument::SendCommand(c);
    instrument::NumChannels = kChannels;
    instrument::MathPrefix = ":FUNC1";  // an X3000, as the tool-bar set-up leaves it
    instrument::Wgen.Prefix = ":WGEN1";
  }
  ~Link() { instrument::CloseInstrument(); }
  platform::FakeUi ui;  // no real sleeps or yields
};

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kChannels * kPoints);
  state.counters["VmHWM_MB"] = PeakResidentMB();
}

void BM_SweepFourChannels(benchmark::State& state) {
  EnsureApp();
  frmKeysight::picScreen.Resize(1600, 1000);
  ScopeSimProcess sim;
  Link link(sim);
  if (!instrument::Connected) state.SkipWithError("no link");
  for (auto _ : state) {
    acquisition::ID_Sweep(true);
    for (int ch = 1; ch <= kChannels; ++ch)
      if (acquisition::NumPoints[ch] != kPoints) state.SkipWithError("short record");
  }
  Finish(state);
}

void BM_DownloadFourChannels(benchmark::State& state) {
  ScopeSimProcess sim;
  Link link(sim);
  if (!instrument::Connected) state.SkipWithError("no link");
  acquisition::TimebaseScale = 1e-4;
  for (auto _ : state) {
    for (int16_t ch = 1; ch <= kChannels; ++ch) acquisition::DownloadWaveform(ch, true, ch == 1, ch == 1);
    if (acquisition::NumPoints[kChannels] != kPoints) state.SkipWithError("short record");
  }
  Finish(state);
}

// redigitize: a fresh acquisition each time, as the sweep makes (the
// simulator then computes new blocks); otherwise the same held blocks again,
// the bare transfer.
void RawFourBlocks(benchmark::State& state, bool redigitize) {
  ScopeSimProcess sim;
  const int fd = ConnectLoopback(sim.Port());
  if (fd < 0) state.SkipWithError("no connection");
  for (const char* c : kSetup) SendLine(fd, c);
  SendLine(fd, ":WAVeform:POINts:MODE RAW");
  SendLine(fd, ":WAVeform:POINts " + std::to_string(kAsked));
  std::vector<char> buf(kPoints + 64);
  const size_t block = 10 + kPoints + 1;  // "#8", eight digits, the data and its line feed
  SendLine(fd, ":DIGitize");
  for (auto _ : state) {
    if (redigitize) SendLine(fd, ":DIGitize");
    for (int ch = 1; ch <= kChannels; ++ch) {
      SendLine(fd, ":WAVeform:SOURce CHANnel" + std::to_string(ch));
      SendLine(fd, ":WAVeform:DATA?");
      if (!RecvAll(fd, buf.data(), block)) {
        state.SkipWithError("short block");
        break;
      }
    }
    benchmark::DoNotOptimize(buf.data());
  }
  ::close(fd);
  Finish(state);
}
void BM_RawFourBlocks(benchmark::State& state) { RawFourBlocks(state, true); }
void BM_RawFourHeldBlocks(benchmark::State& state) { RawFourBlocks(state, false); }

}  // namespace

BENCHMARK(BM_SweepFourChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadFourChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFourBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFourHeldBlocks)->Unit(benchmark::kMillisecond);
