// A small stand-in for a vendor VISA library, loaded by the tests through the
// dynamic loader. It plays a tiny instrument behind every resource and keeps
// a journal of the calls it received (fakevisa_journal).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Handle = uint32_t;
using Status = int32_t;

constexpr Status kSuccess = 0;
constexpr Status kWarnDevNotPresent = 0x3FFF007D;  // a success with a warning
constexpr Status kErrRsrcNotFound = static_cast<Status>(0xBFFF0011u);
constexpr Status kErrTimeout = static_cast<Status>(0xBFFF0015u);
constexpr Status kErrNsupAttr = static_cast<Status>(0xBFFF001Du);
constexpr uint32_t kAttrTimeout = 0x3FFF001Au;
constexpr Handle kRm = 1000;
constexpr Handle kInstr = 2000;

std::string g_journal;
std::string g_answer;
bool g_badTimeout = false;

void Note(const std::string& s) { g_journal += s + "\n"; }

}  // namespace

extern "C" {

const char* fakevisa_journal() { return g_journal.c_str(); }
void fakevisa_clear() {
  g_journal.clear();
  g_answer.clear();
}

Status viOpenDefaultRM(Handle* rm) {
  Note("openRM");
  *rm = kRm;
  return kSuccess;
}

Status viOpen(Handle rm, const char* resource, uint32_t, uint32_t timeout, Handle* vi) {
  std::string r = resource;
  Note("open " + r + " rm=" + std::to_string(rm) + " tmo=" + std::to_string(timeout));
  if (r.find("NOSUCH") != std::string::npos) return kErrRsrcNotFound;
  g_badTimeout = r.find("BADTMO") != std::string::npos;
  *vi = kInstr;
  return r.find("WARN") != std::string::npos ? kWarnDevNotPresent : kSuccess;
}

Status viClose(Handle object) {
  Note("close " + std::to_string(object));
  return kSuccess;
}

Status viSetAttribute(Handle object, uint32_t attribute, uintptr_t value) {
  Note("attr " + std::to_string(object) + " " + std::to_string(value));
  if (attribute != kAttrTimeout || g_badTimeout) return kErrNsupAttr;
  return kSuccess;
}

Status viStatusDesc(Handle, Status status, char description[256]) {
  std::snprintf(description, 256, "fakevisa status %08X", static_cast<unsigned>(status));
  return kSuccess;
}

Status viFlush(Handle, uint16_t mask) {
  Note("flush " + std::to_string(mask));
  return kSuccess;
}

Status viWrite(Handle, const unsigned char* buffer, uint32_t count, uint32_t* written) {
  std::string text(reinterpret_cast<const char*>(buffer), count);
  Note("write " + text.substr(0, text.find('\n')));
  if (text == "*IDN?\n") g_answer = "FAKEVISA,MODEL 1,0,1.0\n";
  if (text == ":SYSTem:ERRor?\n") g_answer = "+0,\"No error\"\n";
  if (text == ":WAVeform:DATA?\n") g_answer = std::string("#15he\nlo\n");
  *written = count;
  return kSuccess;
}

Status viRead(Handle, unsigned char* buffer, uint32_t count, uint32_t* read) {
  if (g_answer.empty()) {
    *read = 0;
    return kErrTimeout;
  }
  uint32_t n = static_cast<uint32_t>(g_answer.size() < count ? g_answer.size() : count);
  std::memcpy(buffer, g_answer.data(), n);
  g_answer.erase(0, n);
  *read = n;
  return kSuccess;
}

}  // extern "C"
