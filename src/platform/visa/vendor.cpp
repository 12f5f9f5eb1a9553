#include "platform/visa/vendor.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/ui_seams.h"

namespace platform::visa {
namespace {

template <typename Fn>
bool Bind(void* dl, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(dl, name));
  return fn != nullptr;
}

class VendorChannel : public Channel {
 public:
  VendorChannel(std::shared_ptr<VendorLibrary> lib, VendorLibrary::Handle vi, bool socket)
      : lib_(std::move(lib)), vi_(vi), socket_(socket) {}

  ViStatus Write(const uint8_t* data, size_t n) override {
    size_t done = 0;
    while (done < n) {
      uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(n - done, 1u << 30));
      uint32_t written = 0;
      ViStatus s = lib_->viWrite(vi_, data + done, chunk, &written);
      if (s < 0) return s;
      if (written == 0) return VI_ERROR_IO;
      done += std::min<size_t>(written, chunk);
    }
    return VI_SUCCESS;
  }

  ViStatus ReadSome(uint8_t* data, size_t max, size_t& got) override {
    uint32_t want = static_cast<uint32_t>(std::min<size_t>(max, 1u << 30));
    uint32_t read = 0;
    // The library's read blocks inside it and cannot be sliced: the window
    // is painted before each one, so it is never older than one answer.
    platform::WhileWaiting();
    ViStatus s = lib_->viRead(vi_, data, want, &read);
    got = std::min<size_t>(read, want);
    if (s < 0) return s;
    return got == 0 ? VI_ERROR_TMO : VI_SUCCESS;
  }

  // The library keeps its own buffers and is not asked for more than the
  // answer it reads.
  ViStatus ReadAvailable(uint8_t*, size_t, size_t& got) override {
    got = 0;
    return VI_SUCCESS;
  }

  // What the library has taken in of the late answer goes; on a socket the
  // late answer is left to come and is dropped as it does.
  bool AnswerInterrupted() override {
    if (!socket_) lib_->viFlush(vi_, VI_READ_BUF_DISCARD | VI_IO_IN_BUF_DISCARD);
    return false;
  }
  bool DeliversLateAnswers() const override { return socket_; }

  ViStatus SetTimeout(uint32_t ms) override { return lib_->viSetAttribute(vi_, VI_ATTR_TMO_VALUE, ms); }
  ViStatus Flush(uint16_t mask) override { return lib_->viFlush(vi_, mask); }
  ViStatus StatusDesc(ViStatus status, std::string& desc) override {
    char buf[256] = {};
    ViStatus s = lib_->viStatusDesc(vi_, status, buf);
    buf[255] = '\0';
    desc = buf;
    return s;
  }

 private:
  std::shared_ptr<VendorLibrary> lib_;
  VendorLibrary::Handle vi_;
  bool socket_;
};

}  // namespace

VendorLibrary::~VendorLibrary() {
  if (dl) ::dlclose(dl);
}

std::shared_ptr<VendorLibrary> LoadVendorLibrary(const std::vector<std::string>& candidates) {
  for (const auto& name : candidates) {
    void* dl = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) continue;
    auto lib = std::make_shared<VendorLibrary>();
    lib->dl = dl;
    lib->path = name;
    bool ok = Bind(dl, "viOpenDefaultRM", lib->viOpenDefaultRM) && Bind(dl, "viOpen", lib->viOpen) &&
              Bind(dl, "viClose", lib->viClose) && Bind(dl, "viSetAttribute", lib->viSetAttribute) &&
              Bind(dl, "viStatusDesc", lib->viStatusDesc) && Bind(dl, "viFlush", lib->viFlush) &&
              Bind(dl, "viWrite", lib->viWrite) && Bind(dl, "viRead", lib->viRead);
    if (ok) return lib;  // else the destructor unloads it
  }
  return nullptr;
}

std::unique_ptr<Channel> MakeVendorChannel(std::shared_ptr<VendorLibrary> lib, VendorLibrary::Handle vi,
                                           bool socket) {
  return std::make_unique<VendorChannel>(std::move(lib), vi, socket);
}

}  // namespace platform::visa
