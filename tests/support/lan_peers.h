#pragma once
// Instruments of the tests' own on loopback, speaking VXI-11 or HiSLIP well
// enough to be opened, written to and cleared, and answering each command
// as the test says: the faulty and hostile devices the transports must
// stand. Each runs on its own thread and stops by itself when the client
// closes or after ten seconds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A listening socket on a free loopback port; -1 when none.
int Listen(int& port);
// A client within five seconds, its reads bounded as long; -1 when none came.
int AcceptBounded(int ls);

// --- VXI-11 wire pieces ------------------------------------------------------

void Put32(std::string& b, uint32_t v);
uint32_t Get32(const std::string& b, size_t at);
// One call record (the client sends one fragment): its bytes after the mark.
std::string RecvCall(int fd);
// An accepted reply's record body: its head, then the results.
std::string ReplyBody(uint32_t xid, const std::string& results);
// The body as a record in fragments cut at these offsets, the last marked.
std::string Record(const std::string& body, std::vector<size_t> cuts = {});
void SendFragments(int fd, const std::string& body, std::vector<size_t> cuts);
// The results of a device_read: error, reason, the data padded.
std::string ReadResults(int32_t error, uint32_t reason, const std::string& data);
inline constexpr uint32_t kReasonEnd = 4;

// --- HiSLIP wire pieces ------------------------------------------------------

std::string HsMessage(uint8_t type, uint8_t control, uint32_t param, const std::string& payload = {});
void SendHs(int fd, uint8_t type, uint8_t control, uint32_t param, const std::string& payload = {});
// One message: its type (-1 when none came); the payload into payload, its
// parameter into param.
int RecvHs(int fd, std::string& payload, uint32_t* param = nullptr);
inline constexpr uint8_t kHsData = 6, kHsDataEnd = 7;

// Sends unit over and over (in large writes, so the bytes are there without
// pause) until the peer goes or the time is up.
void Flood(int fd, const std::string& unit, std::chrono::milliseconds bound);

// --- the devices ---------------------------------------------------------------

class LanPeer {
 public:
  virtual ~LanPeer();
  // The resource name to open (the port mapper is pointed at it as well).
  virtual std::string Address() = 0;
  // Waits for the device's thread; what it saw may be read afterwards.
  void Join();
  std::vector<std::string> commands;  // every command it received, whole
  int clears = 0;                     // device clears it carried out

 protected:
  std::thread thread_;
  int ls_ = -1;
  int port_ = 0;
};

// VXI-11: port mapper and core channel on ports of their own. create_link
// is answered with the record linkReply makes from the call's xid;
// device_write, device_clear and destroy_link are acknowledged; the nth
// device_read since the last command is answered by onRead.
class Vxi11Peer : public LanPeer {
 public:
  using OnRead = std::function<void(int fd, uint32_t xid, int n, const std::string& command)>;
  using LinkReply = std::function<std::string(uint32_t xid)>;
  explicit Vxi11Peer(OnRead onRead, LinkReply linkReply = {});
  ~Vxi11Peer() override;
  std::string Address() override;
  // A create_link reply: error 0, link 7, maximum receive size maxRecv.
  static std::string LinkResults(uint32_t maxRecv = 1024);

 private:
  void Serve(OnRead onRead, LinkReply linkReply);
  int pm_ = -1;
  int pmPort_ = 0;
};

// HiSLIP: both channels on one port, the given maximum message size, device
// clear on both; each command (the payloads up to its DataEnd) is answered
// by onCommand(syncFd, its message id, the command). Records the size of
// every data message, header included.
class HislipPeer : public LanPeer {
 public:
  using OnCommand = std::function<void(int fd, uint32_t id, const std::string& command)>;
  explicit HislipPeer(OnCommand onCommand, uint64_t maxMessage = 1u << 20);
  ~HislipPeer() override;
  std::string Address() override;
  std::vector<size_t> messageSizes;

 private:
  void Serve(OnCommand onCommand, uint64_t maxMessage);
};
