// The VISA layer beneath the link: resource strings, the usbtmc lookup on a
// fake sysfs tree, formatted reads over a socket pair standing in for the
// device node, and the vendor-library path through a test library.
#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "platform/visa/resources.h"
#include "platform/visa/visa.h"
#include "support/reset.h"

namespace fs = std::filesystem;
namespace visa = platform::visa;
using ::testing::HasSubstr;

namespace {

// A sysfs tree with two usbtmc interfaces, as the kernel lays it out: the
// class entry links to the interface, whose parent is the USB device.
class FakeSysfs {
 public:
  FakeSysfs() {
    char tmpl[] = "/tmp/fake-sysfs-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    AddDevice("usbtmc0", "1-1", "0957", "1797", "MY5401", "00");
    AddDevice("usbtmc1", "1-2", "0957", "17a0", "MY5402", "01");
  }
  ~FakeSysfs() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Sysfs() const { return root_ + "/sys"; }
  std::string Dev() const { return root_ + "/dev"; }

 private:
  void AddDevice(const std::string& node, const std::string& port, const std::string& vid, const std::string& pid,
                 const std::string& serial, const std::string& intf) {
    fs::path dev = fs::path(Sysfs()) / "devices/pci0000:00/usb1" / port;
    fs::path interface = dev / (port + ":1.0");
    fs::create_directories(interface / "usbmisc" / node);
    Write(dev / "idVendor", vid);
    Write(dev / "idProduct", pid);
    Write(dev / "serial", serial);
    Write(interface / "bInterfaceNumber", intf);
    fs::create_directories(interface / "usbmisc" / node);
    fs::create_directory_symlink(interface, interface / "usbmisc" / node / "device");
    fs::create_directories(fs::path(Sysfs()) / "class/usbmisc");
    fs::create_directory_symlink(interface / "usbmisc" / node, fs::path(Sysfs()) / "class/usbmisc" / node);
  }
  static void Write(const fs::path& p, const std::string& v) { std::ofstream(p) << v << "\n"; }
  std::string root_;
};

}  // namespace

TEST(VisaResources, ParsesTheBuiltInKinds) {
  auto t = visa::ParseResource("tcpip0::192.168.1.5::5025::socket");
  EXPECT_EQ(t.kind, visa::ResourceKind::TcpipSocket);
  EXPECT_EQ(t.tcpip.host, "192.168.1.5");
  EXPECT_EQ(t.tcpip.port, 5025);
  auto u = visa::ParseResource("USB0::0x0957::6039::MY5401::INSTR");
  EXPECT_EQ(u.kind, visa::ResourceKind::UsbInstr);
  EXPECT_EQ(u.usb.vendor, 0x0957);
  EXPECT_EQ(u.usb.product, 6039);
  EXPECT_FALSE(u.usb.interfaceNumber);
  struct Case {
    const char* text;
    visa::ResourceKind kind;
  };
  for (const Case& c : {Case{"GPIB0::7::INSTR", visa::ResourceKind::Other},
                        Case{"ASRL1::INSTR", visa::ResourceKind::Other},
                        Case{"USB0::0x0957::0x1797::MY5401::RAW", visa::ResourceKind::Other},
                        Case{"TCPIP::host::hislip0::INSTR", visa::ResourceKind::TcpipHislip},
                        Case{"TCPIP0::host::INSTR", visa::ResourceKind::TcpipVxi11},
                        Case{"TCPIP0::host::hislip0,0::INSTR", visa::ResourceKind::Invalid},
                        Case{"TCPIP0::host::hislip0,port::INSTR", visa::ResourceKind::Invalid},
                        Case{"TCPIP0::host::hislip::INSTR", visa::ResourceKind::Invalid},
                        Case{"TCPIP0::host::inst0::FOO", visa::ResourceKind::Invalid},
                        Case{"TCPIP0::::inst0::INSTR", visa::ResourceKind::Invalid},
                        Case{"USB0::0x0957::0x1797::INSTR", visa::ResourceKind::Invalid},
                        Case{"FOO0::1::INSTR", visa::ResourceKind::Invalid},
                        Case{"TCPIP0::host::0::SOCKET", visa::ResourceKind::Invalid},
                        Case{"USB0::0x10000::0x1::S::INSTR", visa::ResourceKind::Invalid},
                        Case{"USB0::0xZZ::0x1::S::INSTR", visa::ResourceKind::Invalid},
                        Case{"", visa::ResourceKind::Invalid}})
    EXPECT_EQ(visa::ParseResource(c.text).kind, c.kind) << c.text;
}

TEST(VisaResources, ReadsTheLanInstrumentForms) {
  struct Case {
    const char* text;
    visa::ResourceKind kind;
    const char* host;
    const char* device;
    uint16_t port;  // HiSLIP only
  };
  const Case cases[] = {
      {"TCPIP0::192.168.1.20::inst0::INSTR", visa::ResourceKind::TcpipVxi11, "192.168.1.20", "inst0", 0},
      {"TCPIP::scope.lab::INSTR", visa::ResourceKind::TcpipVxi11, "scope.lab", "inst0", 0},
      {"tcpip1::10.1.1.1::gpib0,7::instr", visa::ResourceKind::TcpipVxi11, "10.1.1.1", "gpib0,7", 0},
      {"TCPIP0::host::hislip0::INSTR", visa::ResourceKind::TcpipHislip, "host", "hislip0", 4880},
      {"TCPIP0::host::HiSLIP3,5000::INSTR", visa::ResourceKind::TcpipHislip, "host", "HiSLIP3", 5000},
      {"TCPIP0::::1::hislip0::INSTR", visa::ResourceKind::Invalid, "", "", 0},
  };
  for (const Case& c : cases) {
    auto r = visa::ParseResource(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    if (c.kind == visa::ResourceKind::Invalid) continue;
    EXPECT_EQ(r.tcpip.host, c.host) << c.text;
    EXPECT_EQ(r.tcpip.device, c.device) << c.text;
    if (c.kind == visa::ResourceKind::TcpipHislip) {
      EXPECT_EQ(r.tcpip.port, c.port) << c.text;
    }
  }
}

TEST(VisaUsb, FindsTheDeviceByVendorProductSerialAndInterface) {
  FakeSysfs tree;
  struct Case {
    const char* resource;
    const char* node;  // nullptr: no match
  };
  const Case cases[] = {
      {"USB0::0x0957::0x1797::MY5401::INSTR", "usbtmc0"},
      {"USB0::0x0957::0x1797::MY5401::0::INSTR", "usbtmc0"},
      {"USB0::2391::6048::MY5402::1::INSTR", "usbtmc1"},  // decimal ids
      {"usb::0x0957::0x17A0::my5402::INSTR", "usbtmc1"},  // case of hex and serial
      {"USB0::0x0957::0x1797::MY5402::INSTR", nullptr},   // serial of the other one
      {"USB0::0x0957::0x1798::MY5401::INSTR", nullptr},
      {"USB0::0x0958::0x1797::MY5401::INSTR", nullptr},
      {"USB0::0x0957::0x1797::MY5401::1::INSTR", nullptr},  // wrong interface
  };
  for (const Case& c : cases) {
    auto r = visa::ParseResource(c.resource);
    ASSERT_EQ(r.kind, visa::ResourceKind::UsbInstr) << c.resource;
    auto node = visa::FindUsbtmcNode(r.usb, tree.Sysfs(), tree.Dev());
    if (c.node)
      EXPECT_EQ(node.value_or("none"), tree.Dev() + "/" + c.node) << c.resource;
    else
      EXPECT_FALSE(node) << c.resource;
  }
}

// A session opened through the USB path whose device node is one end of a
// socket pair; the test plays the instrument on the other end.
class VisaPair : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    visa::SetLibraryCandidates({});
    visa::SetUsbRoots({tree.Sysfs(), tree.Dev()});
    visa::SetDeviceOpener([this](const std::string& path) {
      opened.push_back(path);
      int sv[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
      peer = sv[1];
      return sv[0];
    });
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
    StateTest::TearDown();
  }
  void OpenPair(uint32_t timeoutMs = 200) {
    ASSERT_EQ(visa::OpenDefaultRM(rm), visa::VI_SUCCESS);
    ASSERT_EQ(visa::Open(rm, "USB0::0x0957::0x1797::MY5401::0::INSTR", 0, 1000, vi), visa::VI_SUCCESS);
    ASSERT_EQ(visa::SetAttribute(vi, visa::VI_ATTR_TMO_VALUE, timeoutMs), visa::VI_SUCCESS);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  std::string ReceivedByPeer() {
    std::string got;
    char buf[4096];
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    ssize_t n;
    while ((n = ::read(peer, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  std::string Text(size_t max = 256) {
    std::string t;
    status = visa::ReadText(vi, t, max);
    return t;
  }

  FakeSysfs tree;
  std::vector<std::string> opened;
  int peer = -1;
  visa::ViSession rm = 0, vi = 0;
  visa::ViStatus status = 0;
};

TEST_F(VisaPair, LinkRunsOverTheUsbtmcNode) {
  // The instrument end answers in a thread, as a device would.
  std::thread device;
  visa::SetDeviceOpener([&](const std::string& path) {
    opened.push_back(path);
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    device = std::thread([fd = sv[1]] {
      std::string pending;
      char buf[256];
      for (int lines = 0; lines < 20;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        for (size_t lf; (lf = pending.find('\n')) != std::string::npos; ++lines) {
          std::string line = pending.substr(0, lf);
          pending.erase(0, lf + 1);
          std::string answer = line == "*IDN?" ? "USB SCOPE,1,2,3\n"
                               : line == ":SYSTem:ERRor?" ? "+0,\"No error\"\n"
                               : line == ":WAVeform:DATA?" ? "#14\n\n\n\n\n" : "";
          if (!answer.empty() && ::write(fd, answer.data(), answer.size()) < 0) break;
        }
      }
      ::close(fd);
    });
    return sv[0];
  });
  instrument::VisaAddress = "USB0::0x0957::0x1797::MY5401::0::INSTR";
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  EXPECT_EQ(opened, std::vector<std::string>{tree.Dev() + "/usbtmc0"});
  EXPECT_EQ(instrument::QueryString("*IDN?"), "USB SCOPE,1,2,3");
  EXPECT_EQ(instrument::QueryBlock(":WAVeform:DATA?"), 4);  // line feeds inside a block are data
  EXPECT_EQ(instrument::ByteBuffer[3], '\n');
  instrument::CloseInstrument();
  device.join();
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(VisaPair, SilentDeviceCostsTheTimeOut) {
  OpenPair(150);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(status, visa::VI_ERROR_TMO);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

TEST_F(VisaPair, LeftoversNeverPassForTheNextAnswer) {
  OpenPair();
  // An answer that arrives after its read gave up is dropped before the next write.
  EXPECT_EQ(Text(), "");
  Send("LATE\n");
  ASSERT_EQ(visa::WriteText(vi, "Q2\n"), visa::VI_SUCCESS);
  Send("FRESH\n");
  EXPECT_EQ(Text(), "FRESH\n");

  // The rest of an answer cut by a time-out is dropped even when it comes
  // after the next command.
  Send("PART");
  EXPECT_EQ(Text(), "PART");
  EXPECT_EQ(status, visa::VI_ERROR_TMO);
  ASSERT_EQ(visa::WriteText(vi, "Q3\n"), visa::VI_SUCCESS);
  Send("IAL\nANSWER3\n");
  EXPECT_EQ(Text(), "ANSWER3\n");

  // An over-long answer is stored up to the room and read to its end.
  Send("ABCDEFGHIJ\nNEXT\n");
  EXPECT_EQ(Text(4), "ABCD");
  EXPECT_EQ(Text(), "NEXT\n");

  // So is a block that does not fit, and nothing past the room is written.
  std::vector<uint8_t> dest(8, 0xA5);
  int32_t count = 5;
  Send("#210abcdefghij\nOK\n");
  EXPECT_EQ(visa::ReadBlock(vi, dest.data(), count), visa::VI_ERROR_USER_BUF);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dest[5], 0xA5);
  EXPECT_EQ(Text(), "OK\n");

  // A block cut by a time-out: its rest is dropped when it comes.
  count = 8;
  Send("#16abc");
  EXPECT_EQ(visa::ReadBlock(vi, dest.data(), count), visa::VI_ERROR_TMO);
  ASSERT_EQ(visa::WriteText(vi, "Q4\n"), visa::VI_SUCCESS);
  Send("def\nANSWER4\n");
  EXPECT_EQ(Text(), "ANSWER4\n");
  EXPECT_EQ(ReceivedByPeer(), "Q2\nQ3\nQ4\n");
}

TEST_F(VisaPair, ReadsBlocksAndNumbers) {
  OpenPair();
  struct BlockCase {
    std::string sent;
    visa::ViStatus status;
    std::string data;
  };
  const BlockCase blocks[] = {
      {"#15hello\n", visa::VI_SUCCESS, "hello"},
      {"  #13a\nb\n", visa::VI_SUCCESS, "a\nb"},
      {"#0indef\n", visa::VI_SUCCESS, "indef"},
      {"#10\n", visa::VI_SUCCESS, ""},
      {"+1.5,2\n", visa::VI_ERROR_INV_FMT, ""},
      {"#x12\n", visa::VI_ERROR_INV_FMT, ""},
  };
  for (const auto& c : blocks) {
    SCOPED_TRACE(c.sent);
    Send(c.sent + "AFTER\n");
    std::vector<uint8_t> dest(16, 0);
    int32_t count = 16;
    EXPECT_EQ(visa::ReadBlock(vi, dest.data(), count), c.status);
    EXPECT_EQ(std::string(dest.begin(), dest.begin() + count), c.data);
    EXPECT_EQ(Text(), "AFTER\n");  // the answer ended where it should
  }

  struct NumberCase {
    std::string sent;
    int32_t room;
    std::vector<double> values;
  };
  const NumberCase numbers[] = {
      {"+1.5E+00,-2,3e-3\n", 20, {1.5, -2, 0.003}},
      {"1,2,3,4\n", 2, {1, 2}},
      {"\n", 20, {}},
      {"7,abc,9\n", 20, {7}},
      {"1,inf,3\n", 20, {1}},  // a list stops at a value that is not a finite number
      {"1,nan,3\n", 20, {1}},
      {"2,1e999,3\n", 20, {2}},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.sent);
    Send(c.sent);
    double dest[20] = {};
    int32_t count = c.room;
    EXPECT_EQ(visa::ReadDoubles(vi, dest, count), visa::VI_SUCCESS);
    EXPECT_EQ(std::vector<double>(dest, dest + count), c.values);
  }
}

TEST_F(VisaPair, LostPeerAndBadCallsGiveTheirStatus) {
  OpenPair();
  EXPECT_EQ(visa::Flush(vi, 0), visa::VI_ERROR_INV_MASK);
  EXPECT_EQ(visa::Flush(vi, 0x100), visa::VI_ERROR_INV_MASK);
  EXPECT_EQ(visa::Flush(vi, visa::VI_READ_BUF), visa::VI_SUCCESS);
  EXPECT_EQ(visa::SetAttribute(vi, 0x3FFF0001u, 1), visa::VI_ERROR_NSUP_ATTR);
  EXPECT_EQ(visa::SetAttribute(rm, visa::VI_ATTR_TMO_VALUE, 1), visa::VI_ERROR_NSUP_ATTR);
  EXPECT_EQ(visa::WriteText(12345, "x"), visa::VI_ERROR_INV_OBJECT);
  visa::ViSession other = 0;
  EXPECT_EQ(visa::Open(vi, "USB0::1::2::3::INSTR", 0, 10, other), visa::VI_ERROR_INV_OBJECT);

  std::string desc;
  visa::StatusDesc(0, static_cast<visa::ViStatus>(0xBFFF1234u), desc);
  EXPECT_EQ(desc, "Unknown status code 0xBFFF1234.");

  ::close(peer);
  peer = -1;
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(status, visa::VI_ERROR_CONN_LOST);
  EXPECT_EQ(visa::WriteText(vi, "*IDN?\n"), visa::VI_ERROR_CONN_LOST);
  // Closing the resource manager closes the session opened through it.
  EXPECT_EQ(visa::Close(rm), visa::VI_SUCCESS);
  EXPECT_EQ(visa::OpenSessionCount(), 0);
  EXPECT_EQ(visa::Close(vi), visa::VI_ERROR_INV_OBJECT);
}

// The vendor-library path, through our test library.
class VisaVendor : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    visa::SetLibraryCandidates({"/nonexistent/libvisa.so", "libm.so.6", FAKEVISA_PATH});
    dl = ::dlopen(FAKEVISA_PATH, RTLD_NOW);
    ASSERT_NE(dl, nullptr);
    journal = reinterpret_cast<const char* (*)()>(::dlsym(dl, "fakevisa_journal"));
    reinterpret_cast<void (*)()>(::dlsym(dl, "fakevisa_clear"))();
  }
  void TearDown() override {
    StateTest::TearDown();
    ::dlclose(dl);
  }
  void* dl = nullptr;
  const char* (*journal)() = nullptr;
};

TEST_F(VisaVendor, EveryResourceGoesThroughTheLibrary) {
  EXPECT_EQ(visa::VendorLibraryPath(), FAKEVISA_PATH);  // libm lacks the functions
  instrument::VisaAddress = "GPIB0::7::INSTR";
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  EXPECT_EQ(instrument::QueryString("*IDN?"), "FAKEVISA,MODEL 1,0,1.0");
  EXPECT_EQ(instrument::QueryBlock(":WAVeform:DATA?"), 5);
  EXPECT_EQ(std::string(instrument::ByteBuffer.begin(), instrument::ByteBuffer.begin() + 5), "he\nlo");
  instrument::CloseInstrument();
  EXPECT_EQ(std::string(journal()),
            "openRM\n"
            "open GPIB0::7::INSTR rm=1000 tmo=15000\n"
            "attr 2000 5000\n"
            "write *IDN?\n"
            "write :SYSTem:ERRor?\n"
            "write :WAVeform:DATA?\n"
            "flush 1\n"
            "flush 2\n"
            "write :SYSTem:ERRor?\n"
            "close 2000\n"
            "close 1000\n");
  EXPECT_EQ(visa::OpenSessionCount(), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

// The library's read blocks inside it: the window is painted before each.
TEST_F(VisaVendor, TheWindowIsPaintedBeforeEachReadOfTheLibrary) {
  instrument::VisaAddress = "GPIB0::7::INSTR";
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  const int before = ui.waits;
  EXPECT_EQ(instrument::QueryString("*IDN?"), "FAKEVISA,MODEL 1,0,1.0");
  EXPECT_GE(ui.waits - before, 2);  // the answer and the error drain's
  instrument::CloseInstrument();
}

TEST_F(VisaVendor, LanResourcesGoThroughTheLibraryToo) {
  // Nothing listens on these: only the library may take them.
  for (const char* resource : {"TCPIP0::127.0.0.1::inst0::INSTR", "TCPIP0::127.0.0.1::hislip0::INSTR",
                               "TCPIP0::127.0.0.1::hislip0,70000::INSTR"}) {
    reinterpret_cast<void (*)()>(::dlsym(dl, "fakevisa_clear"))();
    visa::ViSession rm = 0, vi = 0;
    ASSERT_EQ(visa::OpenDefaultRM(rm), visa::VI_SUCCESS);
    EXPECT_EQ(visa::Open(rm, resource, 0, 100, vi), visa::VI_SUCCESS) << resource;
    EXPECT_THAT(std::string(journal()), HasSubstr(std::string("open ") + resource + " ")) << resource;
    visa::Close(rm);
  }
}

TEST_F(VisaVendor, WarningFromOpenKeepsTheLinkUp) {
  instrument::VisaAddress = "TCPIP0::WARN::5025::SOCKET";
  instrument::OpenInstrument();
  EXPECT_TRUE(instrument::Connected);
  EXPECT_EQ(instrument::VisaStatus, 0);  // the time-out attribute came after
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(VisaVendor, LibraryFailuresUseItsDescription) {
  instrument::VisaAddress = "TCPIP0::host::BADTMO::SOCKET";
  instrument::OpenInstrument();
  EXPECT_FALSE(instrument::Connected);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "*** VISA Error : fakevisa status BFFF001D");
  EXPECT_NE(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
  EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_THAT(std::string(journal()), HasSubstr("close 2000\n"));
  EXPECT_THAT(std::string(journal()), HasSubstr("close 1000\n"));
  EXPECT_EQ(visa::OpenSessionCount(), 0);
}

namespace {

// A socket has no end of message: through a vendor library its reads end at
// the line feed only with the termination character switched on.
TEST_F(VisaVendor, SocketSessionsEndReadsAtTheLineFeed) {
  instrument::VisaAddress = "TCPIP0::127.0.0.1::5025::SOCKET";
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  EXPECT_EQ(instrument::QueryString("*IDN?"), "FAKEVISA,MODEL 1,0,1.0");
  EXPECT_EQ(instrument::QueryBlock(":WAVeform:DATA?"), 5);
  EXPECT_EQ(std::string(instrument::ByteBuffer.begin(), instrument::ByteBuffer.begin() + 5), "he\nlo");
  EXPECT_TRUE(instrument::Connected);
  EXPECT_TRUE(ui.boxes.empty());
  const std::string j = journal();
  EXPECT_THAT(j, HasSubstr("termchar 2000 10\ntermchar_en 2000 1\n"));
  EXPECT_THAT(j, Not(HasSubstr("read timed out")));  // no read waited for its count
}

// What a read hands over together with a time-out is part of the answer; the
// rest of it, when it comes, is not taken for the next one.
TEST_F(VisaVendor, BytesThatComeWithATimeOutAreKept) {
  visa::ViSession rm = 0, vi = 0;
  ASSERT_EQ(visa::OpenDefaultRM(rm), visa::VI_SUCCESS);
  ASSERT_EQ(visa::Open(rm, "TCPIP0::127.0.0.1::5025::SOCKET", 0, 1000, vi), visa::VI_SUCCESS);
  ASSERT_EQ(visa::WriteText(vi, ":SLOW?\n"), visa::VI_SUCCESS);
  std::string text;
  EXPECT_EQ(visa::ReadText(vi, text, 256), visa::VI_ERROR_TMO);
  EXPECT_EQ(text, "PART");
  ASSERT_EQ(visa::WriteText(vi, "*IDN?\n"), visa::VI_SUCCESS);
  EXPECT_EQ(visa::ReadText(vi, text, 256), visa::VI_SUCCESS);
  EXPECT_EQ(text, "FAKEVISA,MODEL 1,0,1.0\n");
  visa::Close(rm);
}

}  // namespace

namespace {

// A whole answer owed after a time-out is skipped as the instrument sends
// it, a block with its line feeds inside included.
TEST_F(VisaPair, AWholeOwedAnswerIsSkippedEvenWithLineFeedsInside) {
  OpenPair();
  std::vector<uint8_t> dest(16, 0);
  int32_t count = 16;
  EXPECT_EQ(visa::ReadBlock(vi, dest.data(), count), visa::VI_ERROR_TMO);
  EXPECT_EQ(Text(), "");  // a second answer owed
  ASSERT_EQ(visa::WriteText(vi, "Q\n"), visa::VI_SUCCESS);
  Send("#15a\nb\nc\nSECOND\nANSWER\n");
  EXPECT_EQ(Text(), "ANSWER\n");
  EXPECT_EQ(status, visa::VI_SUCCESS);
}

}  // namespace

namespace {

// After drained error entries the read and write buffers are flushed, and
// only then.
TEST_F(VisaVendor, DrainedErrorsAreFollowedByTheFlushes) {
  instrument::VisaAddress = "GPIB0::7::INSTR";
  instrument::OpenInstrument();
  ASSERT_TRUE(instrument::Connected);
  reinterpret_cast<void (*)()>(::dlsym(dl, "fakevisa_clear"))();
  instrument::SendCommand(":RUN");
  instrument::SendCommand(":NO:SUCH");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "INST Error: -113,\"Undefined header\"");
  EXPECT_EQ(std::string(journal()),
            "write :RUN\n"
            "write :SYSTem:ERRor?\n"
            "write :NO:SUCH\n"
            "write :SYSTem:ERRor?\n"
            "write :SYSTem:ERRor?\n"
            "flush 1\n"
            "flush 2\n");
}

}  // namespace
