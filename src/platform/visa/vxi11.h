#pragma once
// VXI-11 instruments (TCPIP[board]::host[::device]::INSTR): ONC RPC over TCP
// with record marking, written here over the layer's socket channel so that
// every wait is the channel's own and any port mapper port can be asked.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/visa/message_channel.h"

namespace platform::visa {

inline constexpr uint16_t kPortMapperPort = 111;

// Asks the port mapper at host:portMapperPort for the core channel, links to
// the device and returns its byte stream. On failure returns nullptr and sets
// status and detail. Connections and clock come from seams.
std::unique_ptr<Channel> OpenVxi11(const std::string& host, const std::string& device, uint16_t portMapperPort,
                                   uint32_t openTimeoutMs, uint32_t ioTimeoutMs, ViStatus& status,
                                   std::string& detail, const LanSeams& seams = LanSeams{});

}  // namespace platform::visa
