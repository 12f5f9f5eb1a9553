// A small stand-in for a vendor VISA library, loaded by the tests through the
// dynamic loader. It plays a tiny instrument behind every resource and keeps
// a journal of the calls it received (fakevisa_journal).
//
// Reads behave as a real library's: an INSTR resource ends a read at the end
// of the instrument's message; a SOCKET resource has no such end, so a read
// ends at the termination character only while VI_ATTR_TERMCHAR_EN is on,
// and otherwise returns what came with a time-out once the count is not
// reached (journalled as "read timed out", the wait a real library makes).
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
constexpr Status kSuccessTermChar = 0x3FFF0005;
constexpr Status kSuccessMaxCount = 0x3FFF0006;
constexpr uint32_t kAttrTimeout = 0x3FFF001Au;
constexpr uint32_t kAttrTermChar = 0x3FFF0018u;
constexpr uint32_t kAttrTermCharEn = 0x3FFF0038u;
constexpr Handle kRm = 1000;
constexpr Handle kInstr = 2000;

std::string g_journal;
std::string g_answer;  // what the instrument has sent and nobody read yet
std::string g_later;   // what it sends after a read has timed out
std::string g_errors;  // queued error entries, answered before the "+0" one
bool g_badTimeout = false;
bool g_socket = false;
char g_termChar = '\n';
bool g_termCharEn = false;

void Note(const std::string& s) { g_journal += s + "\n"; }

}  // namespace

extern "C" {

const char* fakevisa_journal() { return g_journal.c_str(); }
void fakevisa_clear() {
  g_journal.clear();
  g_answer.clear();
  g_later.clear();
  g_errors.clear();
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
  g_socket = r.size() >= 8 && r.compare(r.size() - 8, 8, "::SOCKET") == 0;
  g_termChar = '\n';
  g_termCharEn = false;
  *vi = kInstr;
  return r.find("WARN") != std::string::npos ? kWarnDevNotPresent : kSuccess;
}

Status viClose(Handle object) {
  Note("close " + std::to_string(object));
  return kSuccess;
}

Status viSetAttribute(Handle object, uint32_t attribute, uintptr_t value) {
  if (attribute == kAttrTermChar) {
    Note("termchar " + std::to_string(object) + " " + std::to_string(value));
    g_termChar = static_cast<char>(value);
    return kSuccess;
  }
  if (attribute == kAttrTermCharEn) {
    Note("termchar_en " + std::to_string(object) + " " + std::to_string(value));
    g_termCharEn = value != 0;
    return kSuccess;
  }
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
  if (text == "*IDN?\n") g_answer += "FAKEVISA,MODEL 1,0,1.0\n";
  if (text == ":SYSTem:ERRor?\n") {
    g_answer += g_errors + "+0,\"No error\"\n";
    g_errors.clear();
  }
  if (text == ":NO:SUCH\n") g_errors += "-113,\"Undefined header\"\n";  // one queued error
  if (text == ":WAVeform:DATA?\n") g_answer += std::string("#15he\nlo\n");
  if (text == ":SLOW?\n") {  // an answer with a pause longer than the time-out
    g_answer += "PART";
    g_later = "IAL\n";
  }
  *written = count;
  return kSuccess;
}

Status viRead(Handle, unsigned char* buffer, uint32_t count, uint32_t* read) {
  size_t n = g_answer.size() < count ? g_answer.size() : count;
  Status status = kSuccess;
  if (!g_socket) {
    // The message ends the read.
    if (n == 0) status = kErrTimeout;
  } else if (g_termCharEn && g_answer.find(g_termChar) < n) {
    n = g_answer.find(g_termChar) + 1;
    status = kSuccessTermChar;
  } else if (n == count) {
    status = kSuccessMaxCount;
  } else {
    status = kErrTimeout;  // the count never filled: the whole time-out waited
  }
  std::memcpy(buffer, g_answer.data(), n);
  g_answer.erase(0, n);
  *read = static_cast<uint32_t>(n);
  if (status == kErrTimeout) {
    Note("read timed out");
    g_answer += g_later;
    g_later.clear();
  }
  return status;
}

}  // extern "C"
