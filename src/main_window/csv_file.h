#pragma once
// Saving and opening one channel's samples as a CSV data file.
//
// The file: ASCII text, lines ended by CR LF, fields separated by ";".
// Line 1 holds seven numbers: channel, sample rate (Sa/s), V/div, s/div,
// offset (V), time of sample 0 (s), time between samples (s). Every further
// line is one sample: its time (fixed point, nine decimals; a time too long
// for a 64-character field in the general form) and its voltage. Every number
// is written in the general form with up to 15 significant digits (".5",
// "-4.51", "1E-06"); only a value whose 15 digits would not read back as a
// number takes the few more digits it needs.
// Other programs and older files rely on this layout; keep it as it is.
#include <array>
#include <cstdint>
#include <string>

namespace mainwin {

// Sample rate (kSa/s) and time base (s/div) of the file last opened into each
// channel (index 1..4); the offline replay and spectrum take them from here.
extern std::array<double, 5> FileSampleRateK;
extern std::array<double, 5> FileTimebase;
// The sample capacity last provided for a loaded file; ResetDataBuffers
// sets it back to 0.
extern double BufferPoints;

// Tool "ID_Save": the time view's active channel, or the spectrum's channel,
// into a file the user names.
void SaveCsv();
// Tool "ID_Open": a file the user picks into the channel its header names,
// then the offline replay draws it.
void OpenCsv();

// The whole text SaveCsv writes for channel ch (empty when it has no samples).
std::string CsvText(int16_t ch);
// Writes CsvText(ch) to the file through a temporary file renamed into place:
// a failed write leaves an existing file as it was. False when nothing was
// written.
bool WriteCsv(int16_t ch, const std::string& file);

// Longest record a file may hold; longer files are refused.
inline constexpr int32_t kMaxCsvSamples = 4194304;

void ResetCsvFile();

}  // namespace mainwin
