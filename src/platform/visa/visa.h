#pragma once
// Our stand-in for the nine VISA operations the instrument link uses. The
// status codes are VISA's standard values; the description texts are ours.
//
// Resources handled without any vendor library:
//   TCPIP[board]::host::port::SOCKET          raw SCPI socket
//   TCPIP[board]::host[::device]::INSTR       VXI-11 (device "inst0" when left out)
//   TCPIP[board]::host::hislipN[,port]::INSTR  HiSLIP (port 4880 when left out)
//   USB[board]::vid::pid::serial[::intf]::INSTR  Linux usbtmc driver
// When a vendor VISA library can be loaded (see SetLibraryCandidates), every
// resource goes through it instead. Other interfaces (GPIB, serial, ...) fail
// to open without one; a malformed resource fails naming the form expected.
//
// Time-outs are real: over VXI-11 and HiSLIP a read or write takes at most
// the session's time-out as a whole; over a socket or usbtmc a read waits at
// most that long for the next byte. A text answer ends at its line feed, or
// at the END of its message when that comes first. An answer a read gave up on (wholly or in part) is still owed:
// on a socket it comes later, before the write of the next command or after
// it, and is dropped as it arrives, so it is never taken as the answer to a
// later command. Whatever else arrives unasked is dropped before a write.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::visa {

using ViStatus = int32_t;
using ViSession = int32_t;

constexpr ViStatus StatusOf(uint32_t code) { return static_cast<ViStatus>(code); }

inline constexpr ViStatus VI_SUCCESS = 0;
inline constexpr ViStatus VI_SUCCESS_TERM_CHAR = StatusOf(0x3FFF0005u);
inline constexpr ViStatus VI_SUCCESS_MAX_CNT = StatusOf(0x3FFF0006u);
inline constexpr ViStatus VI_ERROR_SYSTEM_ERROR = StatusOf(0xBFFF0000u);
inline constexpr ViStatus VI_ERROR_INV_OBJECT = StatusOf(0xBFFF000Eu);
inline constexpr ViStatus VI_ERROR_RSRC_NFOUND = StatusOf(0xBFFF0011u);
inline constexpr ViStatus VI_ERROR_INV_RSRC_NAME = StatusOf(0xBFFF0012u);
inline constexpr ViStatus VI_ERROR_TMO = StatusOf(0xBFFF0015u);
inline constexpr ViStatus VI_ERROR_NSUP_ATTR = StatusOf(0xBFFF001Du);
inline constexpr ViStatus VI_ERROR_NSUP_ATTR_STATE = StatusOf(0xBFFF001Eu);
inline constexpr ViStatus VI_ERROR_ALLOC = StatusOf(0xBFFF003Cu);
inline constexpr ViStatus VI_ERROR_INV_MASK = StatusOf(0xBFFF003Du);
inline constexpr ViStatus VI_ERROR_IO = StatusOf(0xBFFF003Eu);
inline constexpr ViStatus VI_ERROR_INV_FMT = StatusOf(0xBFFF003Fu);
inline constexpr ViStatus VI_ERROR_USER_BUF = StatusOf(0xBFFF0071u);
inline constexpr ViStatus VI_ERROR_RSRC_BUSY = StatusOf(0xBFFF0072u);
inline constexpr ViStatus VI_ERROR_LIBRARY_NFOUND = StatusOf(0xBFFF009Eu);
inline constexpr ViStatus VI_ERROR_CONN_LOST = StatusOf(0xBFFF00A6u);

inline constexpr uint32_t VI_ATTR_TMO_VALUE = 0x3FFF001Au;
inline constexpr uint32_t VI_ATTR_TERMCHAR = 0x3FFF0018u;
inline constexpr uint32_t VI_ATTR_TERMCHAR_EN = 0x3FFF0038u;
inline constexpr uint32_t VI_TMO_IMMEDIATE = 0;
inline constexpr uint32_t VI_TMO_INFINITE = 0xFFFFFFFFu;

inline constexpr uint16_t VI_READ_BUF = 1;
inline constexpr uint16_t VI_WRITE_BUF = 2;
inline constexpr uint16_t VI_READ_BUF_DISCARD = 4;
inline constexpr uint16_t VI_WRITE_BUF_DISCARD = 8;
inline constexpr uint16_t VI_IO_IN_BUF = 16;
inline constexpr uint16_t VI_IO_OUT_BUF = 32;
inline constexpr uint16_t VI_IO_IN_BUF_DISCARD = 64;
inline constexpr uint16_t VI_IO_OUT_BUF_DISCARD = 128;

// Longest description StatusDesc gives (the standard's buffer less its NUL).
inline constexpr size_t kDescMax = 255;

ViStatus OpenDefaultRM(ViSession& rm);
ViStatus Open(ViSession rm, const std::string& resource, uint32_t accessMode, uint32_t openTimeoutMs,
              ViSession& vi);
// Closing a resource manager closes every session opened through it.
ViStatus Close(ViSession session);
ViStatus SetAttribute(ViSession session, uint32_t attribute, uint64_t value);
ViStatus StatusDesc(ViSession session, ViStatus status, std::string& description);
ViStatus Flush(ViSession session, uint16_t mask);

// Writes the text as it stands (never used as a format).
ViStatus WriteText(ViSession session, std::string_view text);
// "%t": one answer up to its line feed (kept, when it fits). At most maxChars
// are stored; the rest of a longer answer is read and dropped.
ViStatus ReadText(ViSession session, std::string& text, size_t maxChars);
// "%,#lf" then a line feed: comma-separated doubles. count is the most to
// store on the way in and the number stored on the way out.
ViStatus ReadDoubles(ViSession session, double* dest, int32_t& count);
// "%#b" then a line feed: an IEEE 488.2 definite-length block. count is the
// room in dest on the way in and the bytes stored on the way out; a block
// longer than the room is read to its end, dropped, and fails with
// VI_ERROR_USER_BUF (nothing is written past count).
ViStatus ReadBlock(ViSession session, uint8_t* dest, int32_t& count);

// --- configuration (the program uses the defaults; tests inject) ---------

// File names or paths tried in turn with the dynamic loader.
std::vector<std::string> DefaultLibraryCandidates();
void SetLibraryCandidates(std::vector<std::string> candidates);
// Path of the vendor library in use, "" for the built-in transports. Tries
// the candidates the first time it is asked (or after a change of them).
std::string VendorLibraryPath();

// Where USB instruments are looked up: <sysfs>/class/usbmisc/usbtmcN (or
// <sysfs>/class/usb/usbtmcN) and the device node <dev>/usbtmcN.
struct UsbRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
};
void SetUsbRoots(UsbRoots roots);
// The port of the port mapper asked for VXI-11 core channels (111).
void SetPortMapperPort(uint16_t port);
// Opens a usbtmc device node and returns its descriptor (or -1 with errno).
void SetDeviceOpener(std::function<int(const std::string& path)> opener);

// Closes every session, unloads a vendor library and restores the defaults.
void ResetVisa();
// Number of sessions open (resource managers included).
int OpenSessionCount();

}  // namespace platform::visa
