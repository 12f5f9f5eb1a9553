#pragma once
// HiSLIP instruments (TCPIP[board]::host::hislipN[,port]::INSTR): a
// synchronous channel carrying the messages and an asynchronous one for
// device clear, both over the layer's socket channel.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/visa/message_channel.h"

namespace platform::visa {

// Opens both channels of a session with the sub-address ("hislip0") and
// returns its byte stream. On failure returns nullptr and sets status and
// detail. Connections and clock come from seams.
std::unique_ptr<Channel> OpenHislip(const std::string& host, uint16_t port, const std::string& subAddress,
                                    uint32_t openTimeoutMs, uint32_t ioTimeoutMs, ViStatus& status,
                                    std::string& detail, const LanSeams& seams = LanSeams{});

}  // namespace platform::visa
