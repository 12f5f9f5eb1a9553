// A vendor VISA library for the instrument fuzz target, loaded through the
// layer's own library loading. Every query written (a line with a '?') is
// answered by the next answer of the script the fuzzer made up; the error
// queue reads empty so the error drain does not eat the script.
//
// With FUZZVISA_RECORD=port:file in the environment it records instead: each
// line goes to scopesim on 127.0.0.1:port and its answers are written to the
// file in the script's form, which makes seeds of real answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Handle = uint32_t;
using Status = int32_t;

constexpr Status kSuccess = 0;
constexpr Status kErrTimeout = static_cast<Status>(0xBFFF0015u);
constexpr Handle kRm = 1000;
constexpr Handle kInstr = 2000;

std::vector<std::string> g_script;
size_t g_next = 0;
std::string g_answer;  // what is left of the answer being read

// ---- recording ------------------------------------------------------------
int g_sock = -1;
std::string g_recordFile;
std::string g_recorded;
bool g_firstAnswer = true;

bool RecordOpen() {
  if (g_sock >= 0) return true;
  const char* where = std::getenv("FUZZVISA_RECORD");
  if (!where) return false;
  const std::string s = where;
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  g_recordFile = s.substr(colon + 1);
  g_sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(std::atoi(s.substr(0, colon).c_str())));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(g_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
  return true;
}

// One byte within two seconds, or none.
bool RecvByte(char& c) {
  pollfd p{g_sock, POLLIN, 0};
  if (::poll(&p, 1, 2000) != 1) return false;
  return ::recv(g_sock, &c, 1, 0) == 1;
}

std::string RecordAnswer() {
  std::string a;
  char c;
  if (!RecvByte(c)) return a;
  a.push_back(c);
  if (c == '#') {
    char d;
    if (!RecvByte(d)) return a;
    a.push_back(d);
    std::string len;
    for (int i = 0; i < d - '0'; ++i)
      if (RecvByte(c)) a.push_back(c), len.push_back(c);
    for (long n = std::atol(len.c_str()); n > 0; --n)
      if (RecvByte(c)) a.push_back(c);
  }
  while (a.back() != '\n' && RecvByte(c)) a.push_back(c);
  return a;
}

void RecordFlush() {
  if (FILE* f = std::fopen(g_recordFile.c_str(), "wb")) {
    std::fwrite(g_recorded.data(), 1, g_recorded.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

// Answers separated by one byte 0x1E; each is sent exactly as it stands.
void fuzzvisa_feed(const uint8_t* data, size_t size) {
  g_script.clear();
  g_next = 0;
  g_answer.clear();
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1E) {
      g_script.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  g_script.push_back(cur);
}

// Answers the road left unread.
size_t fuzzvisa_left() { return g_script.size() - g_next; }

Status viOpenDefaultRM(Handle* rm) {
  *rm = kRm;
  return kSuccess;
}

Status viOpen(Handle, const char*, uint32_t, uint32_t, Handle* vi) {
  *vi = kInstr;
  return kSuccess;
}

Status viClose(Handle) { return kSuccess; }
Status viSetAttribute(Handle, uint32_t, uintptr_t) { return kSuccess; }

Status viStatusDesc(Handle, Status, char description[256]) {
  std::strcpy(description, "fuzzvisa status");
  return kSuccess;
}

Status viFlush(Handle, uint16_t) {
  g_answer.clear();
  return kSuccess;
}

Status viWrite(Handle, const unsigned char* buffer, uint32_t count, uint32_t* written) {
  const std::string text(reinterpret_cast<const char*>(buffer), count);
  *written = count;
  if (RecordOpen()) {
    ::send(g_sock, buffer, count, MSG_NOSIGNAL);
    if (text.find('?') == std::string::npos) return kSuccess;
    g_answer = RecordAnswer();
    if (text.rfind(":SYSTem:ERRor?", 0) != 0) {
      if (!g_firstAnswer) g_recorded.push_back('\x1E');
      g_firstAnswer = false;
      g_recorded += g_answer;
      RecordFlush();
    }
    return kSuccess;
  }
  if (text.find('?') == std::string::npos) return kSuccess;
  if (text.rfind(":SYSTem:ERRor?", 0) == 0) {
    g_answer = "+0,\"No error\"\n";
    return kSuccess;
  }
  g_answer = g_next < g_script.size() ? g_script[g_next++] : std::string();
  return kSuccess;
}

Status viRead(Handle, unsigned char* buffer, uint32_t count, uint32_t* read) {
  if (g_answer.empty()) {
    *read = 0;
    return kErrTimeout;
  }
  const uint32_t n = static_cast<uint32_t>(g_answer.size() < count ? g_answer.size() : count);
  std::memcpy(buffer, g_answer.data(), n);
  g_answer.erase(0, n);
  *read = n;
  return kSuccess;
}

}  // extern "C"
