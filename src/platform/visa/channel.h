#pragma once
// Raw byte I/O of an instrument session, beneath the formatted reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/visa/visa.h"

struct addrinfo;

namespace platform::visa {

class Channel {
 public:
  virtual ~Channel() = default;
  // Writes all n bytes within the time-out.
  virtual ViStatus Write(const uint8_t* data, size_t n) = 0;
  // Waits up to the time-out for at least one byte and returns what is there
  // (at most max). VI_ERROR_TMO when nothing came; got may still count bytes
  // that came with the time-out. On a transport with END it also returns
  // when a message ends, then perhaps with no bytes (see EndedMessage).
  virtual ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) = 0;
  // Returns bytes that have already arrived (got 0 when none); never waits.
  // A lost peer is reported here already.
  virtual ViStatus ReadAvailable(uint8_t* data, size_t max, size_t& got) = 0;
  // Whether the device ended its message (END) right after the bytes the
  // last read returned. A socket has no END: never.
  virtual bool EndedMessage() const { return false; }
  // A read or write of the session begins: on a transport that says so the
  // time-out bounds all the reads and writes until the next one begins,
  // otherwise each wait.
  virtual void BeginOperation() {}
  // Told before the next write when a read was cut short by a time-out: a
  // device with its own output queue clears it and returns true.
  virtual bool AnswerInterrupted() { return false; }
  // An answer a read gave up on still arrives later, in the byte stream
  // before the next answer (a socket; a message-based device drops it).
  virtual bool DeliversLateAnswers() const { return true; }
  virtual ViStatus SetTimeout(uint32_t ms) = 0;
  virtual ViStatus Flush(uint16_t /*mask*/) { return VI_SUCCESS; }
  virtual ViStatus StatusDesc(ViStatus /*status*/, std::string& /*desc*/) { return VI_ERROR_INV_OBJECT; }
  // What the instrument said about the last failure with this status (an
  // error message of a message-based protocol); "" when nothing.
  virtual std::string FailureDetail(ViStatus /*status*/) { return {}; }
};

// A descriptor with poll-based time-outs: a TCP socket, or a socket pair
// standing in for a usbtmc node in tests. The channel owns the descriptor.
std::unique_ptr<Channel> MakeFdChannel(int fd, uint32_t timeoutMs);

// A usbtmc device node: when the driver accepts its time-out ioctl, reads
// block in the driver (which answers per transfer, not per byte); any other
// descriptor falls back to poll. Owns the descriptor.
std::unique_ptr<Channel> MakeUsbtmcChannel(int fd, uint32_t timeoutMs);

// Connects to host:port within openTimeoutMs, the look-up of a host name
// included. On failure returns nullptr and sets status and detail: a name
// that does not exist is VI_ERROR_RSRC_NFOUND ("unknown host"), name servers
// that do not answer in time are VI_ERROR_TMO naming the host.
std::unique_ptr<Channel> ConnectTcp(const std::string& host, uint16_t port, uint32_t openTimeoutMs,
                                    uint32_t ioTimeoutMs, ViStatus& status, std::string& detail);

// Looks up a host name with getaddrinfo's contract (the list it gives is
// freed with freeaddrinfo). Runs on a thread of its own, which the open
// leaves behind when its time is up. Addresses in numbers never come here.
using HostLookup = std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** list)>;
// Replaces the look-up (tests); an empty one restores getaddrinfo.
void SetHostLookup(HostLookup lookup);

}  // namespace platform::visa
