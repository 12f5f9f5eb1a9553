#pragma once
// Resource strings and the lookup of usbtmc devices in sysfs.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::visa {

struct TcpipSocketAddress {
  std::string host;
  uint16_t port = 0;
};

struct UsbAddress {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::string serial;
  std::optional<int> interfaceNumber;
};

enum class ResourceKind { TcpipSocket, UsbInstr, Other, Invalid };

struct ParsedResource {
  ResourceKind kind = ResourceKind::Invalid;
  TcpipSocketAddress tcpip;
  UsbAddress usb;
};

// Keywords ignore case; numbers may be decimal or 0x-hex.
ParsedResource ParseResource(const std::string& resource);

// The device node (<devRoot>/usbtmcN) of the usbtmc interface whose device
// has the address's vendor, product and serial number (and interface number,
// when given); nullopt when none matches.
std::optional<std::string> FindUsbtmcNode(const UsbAddress& address, const std::string& sysfsRoot,
                                          const std::string& devRoot);

}  // namespace platform::visa
