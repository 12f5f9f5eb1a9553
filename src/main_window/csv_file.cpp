#include "main_window/csv_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace mainwin {

std::array<double, 5> FileSampleRateK{};
std::array<double, 5> FileTimebase{};
double BufferPoints = 0;

namespace {

constexpr const char* kFilter = "CSV Files(*.csv)|*.csv";
constexpr size_t kMaxLine = 4096;  // a data line is some 30 characters
constexpr int kDataLinesNeeded = 11;

bool ValidChannel(int ch) { return ch >= 1 && ch <= 4; }

// ---- writing -------------------------------------------------------------

// Longest field the reader takes; every number written fits in it.
constexpr size_t kMaxField = 64;

std::string CsvNumber(double v);

// Fixed point with exactly nine decimals and a period (the column resolves
// 1 ns); a value that prints as zero is written without a sign. A time too
// large for that within one field (some 1E+55 s) takes the exponent form,
// and one past the range of numbers the largest there is, so the line still
// reads as a number.
void AppendTime(std::string& out, double t) {
  if (!std::isfinite(t)) t = t < 0 ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 9);
  if (r.ec != std::errc() || static_cast<size_t>(r.ptr - buf) > kMaxField) {
    out += CsvNumber(t);
    return;
  }
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string_view::npos) s.remove_prefix(1);
  out += s;
}

// ---- reading -------------------------------------------------------------

// One line at a time from a file, ended by CR LF, LF or CR.
class LineReader {
 public:
  explicit LineReader(QFile& f) : f_(f) {}
  // False at the end of the file, when a line is longer than kMaxLine or
  // when reading fails (see tooLong / failed).
  bool Next(std::string& line) {
    line.clear();
    while (true) {
      if (pos_ == len_ && !Fill()) return !line.empty() && !failed;
      const char c = buf_[pos_++];
      if (c == '\n') return true;
      if (c == '\r') {
        if (pos_ == len_) Fill();
        if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
        return true;
      }
      if (line.size() >= kMaxLine) {
        tooLong = true;
        return false;
      }
      line.push_back(c);
    }
  }
  bool tooLong = false;
  bool failed = false;

 private:
  bool Fill() {
    const qint64 n = f_.read(buf_, sizeof buf_);
    if (n < 0) failed = true;
    pos_ = 0;
    len_ = n > 0 ? static_cast<size_t>(n) : 0;
    return len_ > 0;
  }
  QFile& f_;
  char buf_[65536];
  size_t pos_ = 0, len_ = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole field as a finite number: blanks around it, a sign, digits with a
// period as decimal point, an exponent. A lone comma without a period is the
// decimal point too: the data columns of files written where the comma is
// the decimal separator have it, and reading only the digits before it
// would change every value. Anything else is not a number.
std::optional<double> FieldNumber(std::string_view field) {
  std::string s(Trim(field));
  if (s.empty() || s.size() > kMaxField) return std::nullopt;
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1) s[s.find(',')] = '.';
  // from_chars takes a minus sign but no plus sign.
  const size_t start = s[0] == '+' ? 1 : 0;
  const size_t digit = start < s.size() && s[start] == '-' && start == 0 ? 1 : start;
  if (digit >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[digit])) || s[digit] == '.'))
    return std::nullopt;  // also no "inf", "nan", "+-1" or hexadecimal
  double v = 0;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data() + start, end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A number in the general form with up to 15 significant digits, as files
// have always held it. Only a value whose 15 digits would not read back as a
// number takes the shortest digits that do: one that rounds up past the
// largest double, which only values from 1E+308 up can.
std::string CsvNumber(double v) {
  std::string s = platform::FormatNumber(v);
  if (std::fabs(v) >= 1e308 && !FieldNumber(s)) s = platform::FormatNumberExact(v);
  return s;
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : Trim(s)) out.push_back(static_cast<unsigned char>(c) < 32 ? '?' : c);
  if (out.size() > 25) out = out.substr(0, 22) + "...";
  return out + "\"";
}

std::string LineNo(int64_t n) { return "line " + platform::FormatInt(n); }

// Everything a data file holds, read and checked before anything is changed.
struct CsvRecord {
  int16_t channel = 0;
  double sampleRate = 0;  // Sa/s, as the header says
  double scale = 0, timebase = 0, offset = 0, xOrigin = 0, xIncrement = 0;
  std::vector<double> volts;
};

// Reads the file; on failure returns nothing and tells why.
std::optional<CsvRecord> ReadCsv(const QString& file, std::string& why) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    why = "cannot read " + file.toStdString();
    return std::nullopt;
  }
  LineReader lines(f);
  std::string line;
  auto tooLongOrUnreadable = [&](int64_t n) {
    why = lines.failed ? "cannot read " + file.toStdString() : LineNo(n) + " is too long";
  };
  if (!lines.Next(line)) {
    if (lines.tooLong || lines.failed)
      tooLongOrUnreadable(1);
    else
      why = "the file is empty";
    return std::nullopt;
  }
  // Some programs put a byte-order mark before the text.
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);

  // Header: seven numbers separated by ";"; more fields are ignored.
  std::vector<std::string_view> fields;
  {
    std::string_view rest(line);
    while (fields.size() < 7) {
      const size_t p = rest.find(';');
      fields.push_back(rest.substr(0, p));
      if (p == std::string_view::npos) break;
      rest.remove_prefix(p + 1);
    }
  }
  if (fields.size() < 7) {
    why = "line 1 has " + platform::FormatInt(static_cast<int64_t>(fields.size())) +
          " fields, 7 needed (separated by \";\")";
    return std::nullopt;
  }
  double h[7];
  for (size_t k = 0; k < 7; ++k) {
    auto v = FieldNumber(fields[k]);
    if (!v) {
      why = "line 1 field " + platform::FormatInt(static_cast<int64_t>(k + 1)) + ": " + Quoted(fields[k]) +
            " is not a number";
      return std::nullopt;
    }
    h[k] = *v;
  }
  CsvRecord rec;
  const auto ch = platform::ToInt16(h[0]);
  if (!ch || !ValidChannel(*ch)) {
    why = "line 1: channel " + Quoted(fields[0]) + " is not 1 to 4";
    return std::nullopt;
  }
  rec.channel = *ch;
  rec.sampleRate = h[1];
  rec.scale = h[2];
  rec.timebase = h[3];
  rec.offset = h[4];
  rec.xOrigin = h[5];
  rec.xIncrement = h[6];
  if (!(rec.xIncrement > 0) || !std::isfinite(1 / rec.xIncrement / 1000)) {
    why = "line 1: time between samples " + Quoted(fields[6]) + " is not above 0";
    return std::nullopt;
  }

  // Data: time and voltage; blank lines may only close the file.
  int64_t n = 1;
  int64_t blank = 0;  // the first blank line, 0 while none
  while (lines.Next(line)) {
    ++n;
    if (Trim(line).empty()) {
      if (!blank) blank = n;
      continue;
    }
    if (blank) {
      why = LineNo(blank) + " is blank, more data follows";
      return std::nullopt;
    }
    const size_t p = line.find(';');
    if (p == std::string::npos) {
      why = LineNo(n) + " has no \";\"";
      return std::nullopt;
    }
    const std::string_view time = std::string_view(line).substr(0, p);
    std::string_view volt = std::string_view(line).substr(p + 1);
    volt = volt.substr(0, volt.find(';'));
    if (!FieldNumber(time)) {
      why = LineNo(n) + ": time " + Quoted(time) + " is not a number";
      return std::nullopt;
    }
    auto v = FieldNumber(volt);
    if (!v) {
      why = LineNo(n) + ": voltage " + Quoted(volt) + " is not a number";
      return std::nullopt;
    }
    if (rec.volts.size() >= static_cast<size_t>(kMaxCsvSamples)) {
      why = "more than " + platform::FormatInt(kMaxCsvSamples) + " samples";
      return std::nullopt;
    }
    rec.volts.push_back(*v);
  }
  if (lines.tooLong || lines.failed) {
    tooLongOrUnreadable(n + 1);
    return std::nullopt;
  }
  if (rec.volts.size() < static_cast<size_t>(kDataLinesNeeded)) {
    why = platform::FormatInt(static_cast<int64_t>(rec.volts.size())) + " data lines, at least " +
          platform::FormatInt(kDataLinesNeeded) + " needed";
    return std::nullopt;
  }
  return rec;
}

// A rate as printed to twelve digits: 1 / 2E-09 / 1000 is 499999.99999999994
// in binary and must count as the 500000 the file's header says.
double Clean(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12);
  double out = v;
  std::from_chars(buf, r.ptr, out);
  return out;
}

// The open failed: say so and why. Nothing has been changed.
void OpenFailed(const std::string& why) {
  frmKeysight::lblScreen.SetCaption(why.empty() ? "FILE ERROR!" : "FILE ERROR! " + why);
}

}  // namespace

std::string CsvText(int16_t ch) {
  using namespace acquisition;
  if (!ValidChannel(ch)) return {};
  const int32_t n = ReadableCount(ch);
  if (n <= 0) return {};
  const size_t c = static_cast<size_t>(ch);
  const double xinc = XIncrement[c], xorg = XOrigin[c];
  std::string out = platform::FormatInt(ch) + ";" + CsvNumber(SampleRateK * 1000) + ";" +
                    CsvNumber(instrument::Channels[c].Scale) + ";" + CsvNumber(TimebaseScale) + ";" +
                    CsvNumber(instrument::Channels[c].Offset) + ";" + CsvNumber(xorg) + ";" + CsvNumber(xinc) +
                    "\r\n";
  out.reserve(out.size() + static_cast<size_t>(n) * 32);
  for (int32_t i = 0; i < n; ++i) {
    AppendTime(out, i * xinc + xorg);
    out += ';';
    out += CsvNumber(SampleAt(Volts, ch, i));
    out += "\r\n";
  }
  return out;
}

bool WriteCsv(int16_t ch, const std::string& file) {
  if (file.empty()) return false;
  const std::string text = CsvText(ch);
  if (text.empty()) return false;
  QSaveFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  // A short file goes into the write buffer first: only its flush finds out
  // that the disk is full or the file-size limit reached, and commit() would
  // put the cut file in place all the same.
  if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !out.flush()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void SaveCsv() {
  const int16_t ch = instrument::ScopeView ? instrument::ActiveChannel : instrument::FftChannel;
  // Samples left from an earlier acquisition are not the trace on the screen.
  const bool stale = ValidChannel(ch) && instrument::ScopeView && acquisition::StaleRecord[static_cast<size_t>(ch)];
  if (!ValidChannel(ch) || acquisition::ReadableCount(ch) == 0 || stale) {
    platform::MsgBox("No Data to save", platform::MsgButtons::OK, platform::MsgIcon::Critical, "Veltrane");
    return;
  }
  if (!DataFolder.empty()) QDir::setCurrent(QString::fromStdString(DataFolder));
  platform::FileDialogCall call;
  call.save = true;
  call.title = "Save CSV File";
  call.folder = DataFolder;
  call.proposedName = "waveform" + platform::FormatInt(ch) + ".csv";
  call.filter = kFilter;
  call.overwritePrompt = true;
  const auto name = platform::FileDialog(call);
  if (!name) return;
  // A file that could not be written (or only in part) is not left behind
  // as if it had been saved: the old file stays and the status line tells.
  if (!WriteCsv(ch, *name)) instrument::ShowStatus("Data not saved: " + *name);
}

void OpenCsv() {
  using namespace instrument;
  using namespace acquisition;
  // The file's samples would replace a record still being fetched or analysed.
  if (RefuseDuringAcquisition()) return;
  if (!DataFolder.empty()) QDir::setCurrent(QString::fromStdString(DataFolder));
  platform::FileDialogCall call;
  call.title = "Open CSV File";
  call.folder = DataFolder;
  call.filter = kFilter;
  const auto name = platform::FileDialog(call);
  if (!name) return OpenFailed("");
  const QString file = QString::fromStdString(*name);
  if (!QFileInfo(file).isFile()) return OpenFailed(*name + " is not a file");

  // The whole file is read and checked first: a file that cannot be taken
  // changes nothing, and no channel loses its samples to it.
  std::string why;
  std::optional<CsvRecord> rec;
  try {
    rec = ReadCsv(file, why);
  } catch (const std::bad_alloc&) {
    why = "not enough memory to read " + *name;
  }
  if (!rec) return OpenFailed(why);
  const int16_t ch = rec->channel;
  const size_t c = static_cast<size_t>(ch);
  const auto n = static_cast<int32_t>(rec->volts.size());  // at most kMaxCsvSamples
  const double headerRateK = rec->sampleRate / 1000;
  const double r = Clean(1 / rec->xIncrement / 1000);
  const bool otherRate = std::floor(Clean(headerRateK)) != std::floor(r);

  // The store grows (never shrinks) to take the record; done before any
  // other change, as it is the one step that can still fail.
  const double buffer = std::max(otherRate ? 0.0 : BufferPoints, static_cast<double>(n));
  try {
    ResizeSampleStore(std::max(StoreBound(), static_cast<int32_t>(buffer)));
  } catch (const std::bad_alloc&) {
    return OpenFailed("not enough memory for " + platform::FormatInt(n) + " samples");
  } catch (const std::length_error&) {
    return OpenFailed("not enough memory for " + platform::FormatInt(n) + " samples");
  }

  frmKeysight::picScreen.Cls();
  display::DrawScreen(false, true);

  ActiveChannel = ch;
  Channels[c].DataValid = false;
  SampleRateK = headerRateK;
  FileSampleRateK[c] = SampleRateK;
  Channels[c].Scale = rec->scale;
  TimebaseScale = rec->timebase;
  FileTimebase[c] = rec->timebase;
  Channels[c].Offset = rec->offset;
  XOrigin[c] = rec->xOrigin;
  XIncrement[c] = rec->xIncrement;

  // The sample rate is the one of the samples' spacing; another rate than
  // the header's means the other channels' data do not belong with it.
  if (otherRate) ResetDataBuffers();
  SampleRateK = r;
  FileSampleRateK[c] = r;

  NumPoints[c] = n;
  StaleRecord[c] = false;
  BufferPoints = std::max(BufferPoints, static_cast<double>(n));
  for (int32_t j = 0; j < n; ++j) {
    Times[c][static_cast<size_t>(j)] = j * rec->xIncrement + rec->xOrigin;
    Volts[c][static_cast<size_t>(j)] = rec->volts[static_cast<size_t>(j)];
  }
  if (n > AllocatedPoints) AllocatedPoints = n;
  FftLength = n - 1;

  TriggerChannel = ch;
  TriggerSource = "CHAN" + platform::FormatInt(ch);
  TriggerSlope = "POS";
  TriggerLevel = 0;
  AcquireType = "NORM";
  AcquireCount = 1;

  ChannelState& s = Channels[c];
  s.Coupling = "CSV";
  s.BwLimit = 0;
  s.Displayed = true;
  s.FirstIndex = 0;
  s.LastIndex = n - 1;

  display::Cursors[1].Source = ch;
  display::Cursors[2].Source = ch;
  ZoomStart = 0;
  ZoomEnd = n - 1;
  ZoomMode = 2;
  ScopeView = true;
  {
    ToolbarBusyScope busy;
    const std::string digit = platform::FormatInt(ch);
    for (const char* tool : {"ID_CH", "ID_TG", "ID_CSR"}) frmKeysight::SSActiveToolBars1.SetState(tool + digit, 1);
  }
  PickedSample = (ZoomEnd + ZoomStart) / 2.0;
  s.DataValid = true;
  for (int16_t k = 1; k <= NumChannels && k <= 4; ++k) {
    Channels[static_cast<size_t>(k)].FirstIndex = ZoomStart;
    Channels[static_cast<size_t>(k)].LastIndex = ZoomEnd;
  }
  SpectrumReady = false;
  OfflineTriggerChannel = ch;
  ZoomMode = 2;
  ID_Sweep(true);
}

void ResetCsvFile() {
  FileSampleRateK.fill(0);
  FileTimebase.fill(0);
  BufferPoints = 0;
}

}  // namespace mainwin
