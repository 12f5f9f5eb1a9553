#pragma once
// A vendor VISA library loaded at run time, reached through our own
// declarations of the few C functions we call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/visa/channel.h"

namespace platform::visa {

struct VendorLibrary {
  // The library's own handle type (ViSession / ViObject) and status type.
  using Handle = uint32_t;
  using Status = int32_t;
  // ViAttrState is as wide as a pointer.
  using AttrState = uintptr_t;

  Status (*viOpenDefaultRM)(Handle* rm) = nullptr;
  Status (*viOpen)(Handle rm, const char* resource, uint32_t accessMode, uint32_t openTimeout, Handle* vi) = nullptr;
  Status (*viClose)(Handle object) = nullptr;
  Status (*viSetAttribute)(Handle object, uint32_t attribute, AttrState value) = nullptr;
  Status (*viStatusDesc)(Handle object, Status status, char description[256]) = nullptr;
  Status (*viFlush)(Handle vi, uint16_t mask) = nullptr;
  Status (*viWrite)(Handle vi, const unsigned char* buffer, uint32_t count, uint32_t* written) = nullptr;
  Status (*viRead)(Handle vi, unsigned char* buffer, uint32_t count, uint32_t* read) = nullptr;

  std::string path;
  void* dl = nullptr;
  ~VendorLibrary();
};

// The first candidate that loads and exports every function; nullptr if none.
std::shared_ptr<VendorLibrary> LoadVendorLibrary(const std::vector<std::string>& candidates);

// An instrument session of the vendor library (not closed by the channel);
// socket tells it is a raw socket resource, whose late answers still come.
std::unique_ptr<Channel> MakeVendorChannel(std::shared_ptr<VendorLibrary> lib, VendorLibrary::Handle vi,
                                           bool socket);

}  // namespace platform::visa
