// Opening a CSV data file: whatever the open takes, the program saves so
// that it opens again to the same samples, to the 15 digits they are written
// with.
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/sample_store.h"
#include "fuzz_support.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "support/number_checks.h"

namespace {

// Each input is written to a file and opened through OpenCsv, with the fake UI answering the file
// question. If it opens, Held copies the active channel's samples and header values into a Record,
// WriteCsv saves that channel, the globals are disturbed, and the saved file is opened and copied
// again; the two Records must then be equal. They have to be copies, because the second open works
// on the same global store.
struct Record {
  int16_t ch = 0;
  std::vector<double> volts;
  double xorg = 0, xinc = 0, scale = 0, offset = 0, timebase = 0;
};

// Success is read from the screen label: the caption is cleared first, so an error left by an
// earlier open cannot count, and rfind at position 0 matches only a caption that begins with the
// error text.
bool Open(fuzz::Fresh& f, const std::string& path) {
  frmKeysight::lblScreen.SetCaption("");
  f.ui.fileAnswers = {path};
  mainwin::OpenCsv();
  return frmKeysight::lblScreen.Caption().rfind("FILE ERROR", 0) == std::string::npos;
}

Record Held() {
  using namespace acquisition;
  Record r;
  r.ch = instrument::ActiveChannel;
  const auto c = static_cast<size_t>(r.ch);
  r.volts.assign(Volts[c].begin(), Volts[c].begin() + NumPoints[c]);
  r.xorg = XOrigin[c];
  r.xinc = XIncrement[c];
  r.scale = instrument::Channels[c].Scale;
  r.offset = instrument::Channels[c].Offset;
  r.timebase = TimebaseScale;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fresh f;
  const std::string in = fuzz::WriteFile("in.csv", std::string_view(reinterpret_cast<const char*>(data), size));
  if (!Open(f, in)) return 0;
  const Record first = Held();
  fuzz::Check(first.ch >= 1 && first.ch <= 4, "opened into no channel");

  const std::string out = fuzz::TempDir() + "/saved.csv";
  fuzz::Check(mainwin::WriteCsv(first.ch, out), "an opened record could not be saved");
  // Another state in between, so the second open has to bring it all back.
  std::fill(acquisition::Volts[static_cast<size_t>(first.ch)].begin(),
            acquisition::Volts[static_cast<size_t>(first.ch)].end(), 7.0);
  instrument::ActiveChannel = first.ch == 1 ? 2 : 1;
  fuzz::Check(Open(f, out), "the saved file does not open: " + frmKeysight::lblScreen.Caption());
  const Record again = Held();
  fuzz::Check(again.ch == first.ch, "reopened into another channel");
  // Saved with 15 significant digits: each value within half a unit of its
  // 15th digit.
  fuzz::Check(again.volts.size() == first.volts.size(), "the sample count changed");
  for (size_t i = 0; i < first.volts.size() && i < again.volts.size(); ++i)
    fuzz::Check(Within15Digits(again.volts[i], first.volts[i]), "the samples changed on the way");
  fuzz::Check(Within15Digits(again.xorg, first.xorg) && Within15Digits(again.xinc, first.xinc),
              "the sample times changed");
  fuzz::Check(Within15Digits(again.scale, first.scale) && Within15Digits(again.offset, first.offset) &&
                  Within15Digits(again.timebase, first.timebase),
              "the header changed");
  return 0;
}
