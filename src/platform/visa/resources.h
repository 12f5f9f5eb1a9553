#pragma once
// Resource strings and the lookup of usbtmc devices in sysfs.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::visa {

struct TcpipSocketAddress {
  std::string host;
  uint16_t port = 0;
  // VXI-11: the device name ("inst0", "gpib0,7"); HiSLIP: the sub-address
  // ("hislip0"), with port the HiSLIP server's.
  std::string device;
};

struct UsbAddress {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::string serial;
  std::optional<int> interfaceNumber;
};

enum class ResourceKind { TcpipSocket, TcpipVxi11, TcpipHislip, UsbInstr, Other, Invalid };

struct ParsedResource {
  ResourceKind kind = ResourceKind::Invalid;
  TcpipSocketAddress tcpip;
  UsbAddress usb;
  // Invalid: the form the resource was taken to be, as a user would type it.
  std::string expected;
};

inline constexpr uint16_t kHislipDefaultPort = 4880;

// Keywords ignore case; numbers may be decimal or 0x-hex. Interfaces only a
// vendor library reaches (GPIB, ASRL, VXI, PXI, USB RAW, ...) are Other.
ParsedResource ParseResource(const std::string& resource);

// The device node (<devRoot>/usbtmcN) of the usbtmc interface whose device
// has the address's vendor, product and serial number (and interface number,
// when given); nullopt when none matches.
std::optional<std::string> FindUsbtmcNode(const UsbAddress& address, const std::string& sysfsRoot,
                                          const std::string& devRoot);

}  // namespace platform::visa
