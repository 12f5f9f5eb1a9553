#include "instrument/link.h"

#include "main_window/frmKeysight.h"

namespace instrument {

std::string VisaAddress;
int32_t DefaultRM = 0;
int32_t VisaSession = 0;
int32_t VisaStatus = 0;
bool Connected = false;
bool QuietTimeout = false;
bool VisaTimedOut = false;
int32_t IoCount = 0;
std::array<double, 21> Preamble{};
std::vector<uint8_t> ByteBuffer(static_cast<size_t>(kMaxBlockBytes) + 1, 0);

void ShowStatus(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  frmKeysight::lblScreen.SetCaption(b == std::string::npos ? std::string() : text.substr(b, e - b + 1));
}

void StripControlChars(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) > 31) out.push_back(c);
  text.swap(out);
}

void ResetLink() {
  VisaAddress.clear();
  DefaultRM = VisaSession = VisaStatus = 0;
  Connected = QuietTimeout = VisaTimedOut = false;
  IoCount = 0;
  Preamble.fill(0);
}

}  // namespace instrument
