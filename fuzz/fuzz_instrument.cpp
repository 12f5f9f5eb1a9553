// Instrument answers on every road: the program talks to a VISA stand-in
// (loaded as a vendor library) whose answers the fuzzer makes up, and reads
// them with the layer's and the program's own parsing code.
//
// Input: byte 0 picks the road, byte 1 a channel or an engine, the rest is
// the answers to the road's queries in order, separated by one byte 0x1E.
#include <cstdint>
#include <string>

#include "acquisition/download.h"
#include "acquisition/screen_image.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "fuzz_support.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/startup.h"
#include "main_window/window_helpers.h"
#include "platform/visa/visa.h"

extern "C" void fuzzvisa_feed(const uint8_t* data, size_t size);

namespace {

enum Road : uint8_t {
  kText,
  kNumbers,
  kBlock,
  kDownload,
  kReadBack,
  kPoll,
  kSingle,
  kScreenImage,
  kSweepSpectrum,
  kRoads
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::Fresh f;
  const auto road = static_cast<Road>(data[0] % kRoads);
  const uint8_t pick = data[1];
  fuzzvisa_feed(data + 2, size - 2);

  platform::visa::SetLibraryCandidates({FUZZVISA_PATH});
  mainwin::Form_Initialize();
  mainwin::DataFolder = fuzz::TempDir();
  instrument::NumChannels = 4;
  instrument::ScopeView = true;
  instrument::VisaAddress = "TCPIP0::fuzz::inst0::INSTR";
  instrument::OpenInstrument();
  fuzz::Check(instrument::Connected, "the stand-in did not open");
  const auto ch = static_cast<int16_t>(pick % 4 + 1);

  switch (road) {
    case kText:
      instrument::QueryString(":TIMebase:SCALe?");
      instrument::QueryString("*IDN?");
      break;
    case kNumbers:
      instrument::QueryNumbers(":WAVeform:PREamble?");
      instrument::QueryNumbers(":MEASure:RESults?");
      break;
    case kBlock:
      instrument::QueryBlock(":WAVeform:DATA?");
      instrument::QueryBlock(":WAVeform:DATA?");
      break;
    case kDownload:
      acquisition::DownloadWaveform(ch, pick & 0x10, pick & 0x20, pick & 0x40);
      break;
    case kReadBack:
      instrument::ReadScopeState();
      break;
    case kPoll:
      instrument::PollStatus(true);
      instrument::PollStatus(true);
      break;
    case kSingle:
      instrument::RunSingle();
      for (int i = 0; i < 3; ++i) frmKeysight::tmrSingle_Timer();
      break;
    case kScreenImage:
      acquisition::ImportScreenImage();
      break;
    case kSweepSpectrum:
      acquisition::FourierAlgo = static_cast<int16_t>(pick % 3 + 1);  // each engine
      acquisition::ID_Sweep(true);
      instrument::ScopeView = false;
      instrument::FftChannel = ch;
      acquisition::AcquireSpectrum(ch);
      break;
    case kRoads:
      break;
  }
  // One failure, one message box, whatever the answers were.
  std::string boxes;
  for (const auto& b : f.ui.boxes) boxes += "[" + b.text + "]";
  fuzz::Check(f.ui.boxes.size() <= 1, "more than one message box: " + boxes);
  if (instrument::Connected) instrument::CloseInstrument();
  return 0;
}
