/*
 * Turns a resource string into a ParsedResource and finds the usbtmc device node that belongs to a
 * USB address. ParseResource works on the text alone: the first field picks the interface, the
 * last one the form, and a string that fits no form comes back as Invalid with the form expected.
 * FindUsbtmcNode compares the address with the attributes that sysfs holds for each usbtmc entry.
 * Both read their numbers through ParseUnsigned, and no state is kept between calls.
 */
#include "platform/visa/resources.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/text.h"

namespace platform::visa {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSocketForm = "TCPIP[board]::host::port::SOCKET";
constexpr const char* kInstrForm = "TCPIP[board]::host[::device]::INSTR";
constexpr const char* kHislipForm = "TCPIP[board]::host::hislipN[,port]::INSTR";
constexpr const char* kLanForms = "TCPIP[board]::host[::device]::INSTR or TCPIP[board]::host::port::SOCKET";
constexpr const char* kUsbForm = "USB[board]::vendor::product::serial[::interface]::INSTR";
constexpr const char* kAnyForm =
    "TCPIP[board]::host[::device]::INSTR, TCPIP[board]::host::port::SOCKET or "
    "USB[board]::vendor::product::serial[::interface]::INSTR";

// Returns at least one field, even for an empty string, so ParseResource may use f[0] and f.back()
// unchecked. Empty fields are kept: "a::::b" gives "a", "" and "b".
std::vector<std::string> SplitFields(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t p = s.find("::", start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 2;
  }
  return out;
}

// "USB", "USB0", "usb12" for prefix "usb".
bool IsInterface(const std::string& field, const std::string& prefix) {
  std::string f = LowerAscii(field);
  // A field shorter than the prefix fails here, so the iterator below can't start past the end.
  if (f.compare(0, prefix.size(), prefix) != 0) return false;
  // No digits at all also pass, which lets plain "USB" through. "gpib-vxi" fails for the prefix
  // "gpib" because of the "-", so it needs its own entry in the list of interfaces.
  return std::all_of(f.begin() + static_cast<long>(prefix.size()), f.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Decimal, or hexadecimal after 0x: "0957" is 957 but "0x0957" is 2391. Signs, an empty text and
// values beyond 32 bits give nullopt.
std::optional<uint32_t> ParseUnsigned(const std::string& text) {
  std::string t = Trim(text);
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t = t.substr(2);
  }
  if (t.empty()) return std::nullopt;
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  // The whole text must be used up, or "12ab" would pass as 12.
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// Only the first line counts. A file that can't be opened gives nullopt, an empty one an empty
// string.
std::optional<std::string> ReadAttribute(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  return Trim(line);
}

}  // namespace

ParsedResource ParseResource(const std::string& resource) {
  ParsedResource r;
  std::vector<std::string> f = SplitFields(Trim(resource));
  for (auto& x : f) x = Trim(x);
  // Fields stored before the failure stay in r, such as the host of a bad HiSLIP string, so
  // callers must look at kind first.
  auto invalid = [&r](const char* expected) -> ParsedResource {
    r.kind = ResourceKind::Invalid;
    r.expected = expected;
    return r;
  };
  const std::string last = LowerAscii(f.back());
  if (IsInterface(f[0], "tcpip")) {
    if (f.size() < 2 || f[1].empty()) return invalid(kLanForms);
    if (last == "socket") {
      // Exactly four fields, as in TCPIP0, host, 5025, SOCKET; any other count is handled like a
      // bad port.
      auto port = f.size() == 4 ? ParseUnsigned(f[2]) : std::nullopt;
      if (!port || *port == 0 || *port > 65535) return invalid(kSocketForm);
      r.kind = ResourceKind::TcpipSocket;
      r.tcpip.host = f[1];
      r.tcpip.port = static_cast<uint16_t>(*port);
      return r;
    }
    if (last != "instr" || (f.size() != 3 && f.size() != 4))
      return invalid(kLanForms);
    r.tcpip.host = f[1];
    r.tcpip.device = f.size() == 4 ? f[2] : "inst0";
    std::string device = LowerAscii(r.tcpip.device);
    if (device.rfind("hislip", 0) == 0) {
      size_t comma = device.find(',');
      // For "hislip0,4880" the comma is at 7, so one character from 6 gives the number "0" and the
      // rest gives port 4880.
      std::string number = device.substr(6, comma == std::string::npos ? std::string::npos : comma - 6);
      auto port = comma == std::string::npos ? std::optional<uint32_t>(kHislipDefaultPort)
                                             : ParseUnsigned(device.substr(comma + 1));
      // ParseUnsigned alone would accept "0x1" as the number, so anything but digits is refused
      // separately.
      if (number.empty() || !ParseUnsigned(number) || number.find_first_not_of("0123456789") != std::string::npos ||
          !port || *port == 0 || *port > 65535)
        return invalid(kHislipForm);
      r.kind = ResourceKind::TcpipHislip;
      // Drops the port but keeps the spelling the user gave. The comma was found in the lower-case
      // copy, so LowerAscii must keep the length. Without a comma the whole name stays.
      r.tcpip.device = r.tcpip.device.substr(0, comma);
      r.tcpip.port = static_cast<uint16_t>(*port);
      return r;
    }
    // "TCPIP::host::::INSTR" has four fields with an empty device, so the default of inst0 isn't
    // used for it.
    if (r.tcpip.device.empty()) return invalid(kInstrForm);
    r.kind = ResourceKind::TcpipVxi11;
    return r;
  }
  if (IsInterface(f[0], "usb")) {
    if (last == "raw") {
      r.kind = ResourceKind::Other;
      return r;
    }
    if (last != "instr" || (f.size() != 5 && f.size() != 6)) return invalid(kUsbForm);
    auto vid = ParseUnsigned(f[1]);
    auto pid = ParseUnsigned(f[2]);
    // The ranges are checked before the casts to 16 bits, which would otherwise turn 0x10957 into
    // 0x0957.
    if (!vid || !pid || *vid > 0xFFFF || *pid > 0xFFFF || f[3].empty()) return invalid(kUsbForm);
    r.usb.vendor = static_cast<uint16_t>(*vid);
    r.usb.product = static_cast<uint16_t>(*pid);
    r.usb.serial = f[3];
    if (f.size() == 6) {
      auto intf = ParseUnsigned(f[4]);
      if (!intf || *intf > 255) return invalid(kUsbForm);
      r.usb.interfaceNumber = static_cast<int>(*intf);
    }
    r.kind = ResourceKind::UsbInstr;
    return r;
  }
  // Interfaces a vendor library reaches, whatever their suffix.
  for (const char* vendorOnly : {"gpib-vxi", "gpib", "vxi", "asrl", "pxi"})
    if (f.size() >= 2 && IsInterface(f[0], vendorOnly)) {
      r.kind = ResourceKind::Other;
      return r;
    }
  return invalid(kAnyForm);
}

std::optional<std::string> FindUsbtmcNode(const UsbAddress& address, const std::string& sysfsRoot,
                                          const std::string& devRoot) {
  std::vector<std::pair<std::string, std::string>> found;  // node name, device node path
  for (const char* cls : {"class/usbmisc", "class/usb"}) {
    fs::path dir = fs::path(sysfsRoot) / cls;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("usbtmc", 0) != 0) continue;
      // <class>/usbtmcN/device is the USB interface; its parent the device.
      fs::path intf = fs::canonical(entry.path() / "device", ec);
      if (ec) continue;
      // parent_path only cuts the text, so it needs the canonical path: without the links resolved
      // it would give the class entry and not the USB device.
      fs::path dev = intf.parent_path();
      auto vid = ReadAttribute(dev / "idVendor");
      auto pid = ReadAttribute(dev / "idProduct");
      auto serial = ReadAttribute(dev / "serial");
      // A device that has no serial attribute can't be matched.
      if (!vid || !pid || !serial) continue;
      // These attributes are hexadecimal without a prefix, so "0957" would be read as decimal 957
      // if 0x were not put before it.
      auto v = ParseUnsigned("0x" + *vid);
      auto p = ParseUnsigned("0x" + *pid);
      if (!v || !p || *v != address.vendor || *p != address.product) continue;
      if (LowerAscii(*serial) != LowerAscii(address.serial)) continue;
      if (address.interfaceNumber) {
        auto n = ReadAttribute(intf / "bInterfaceNumber");
        // Hexadecimal as well: "0a" is interface 10.
        auto num = n ? ParseUnsigned("0x" + *n) : std::nullopt;
        if (!num || static_cast<int>(*num) != *address.interfaceNumber) continue;
      }
      found.emplace_back(name, (fs::path(devRoot) / name).string());
    }
    // The second class directory is searched only when the first gave no match.
    if (!found.empty()) break;
  }
  if (found.empty()) return std::nullopt;
  // Sorted by name as text, so usbtmc10 comes before usbtmc2 when both match.
  std::sort(found.begin(), found.end());  // the same node every time
  return found.front().second;
}

}  // namespace platform::visa
