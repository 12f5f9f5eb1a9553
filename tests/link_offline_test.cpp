// The link without an instrument: silence while down, and the opening
// failures that leave it down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "instrument/state.h"
#include "support/scopesim_fixture.h"

using ::testing::HasSubstr;
using namespace instrument;

using LinkOffline = ScopeSimTest;  // no simulator started

// Every entry point of the link is called with no session open. The caption set to "before" is a
// marker: a status text or error drain written while down would replace it.
TEST_F(LinkOffline, LinkDownMeansSilence) {
  frmKeysight::lblScreen.SetCaption("before");
  // Raised beforehand so the checks can tell the calls apart: the two counted queries return 0 and
  // leave the flag up, while QueryString lowers it.
  VisaTimedOut = true;
  SendCommand(":RUN");
  EXPECT_EQ(QueryNumbers(":WAVeform:PREamble?"), 0);
  EXPECT_EQ(QueryBlock(":WAVeform:DATA?"), 0);
  EXPECT_TRUE(VisaTimedOut);
  EXPECT_EQ(QueryString("*IDN?"), "");
  EXPECT_FALSE(VisaTimedOut);  // QueryString clears it, also offline
  CheckInstrumentErrors();
  SetVisaTimeout(false, 5000);  // its failure on no session is ignored
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "before");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(platform::visa::OpenSessionCount(), 0);
}

// CloseInstrument has to reset the tools, timer and activity colour even with no session to close.
// NumChannels = 2 bounds the channel tools it releases, so ID_CH1 and ID_CH2 drop to 0 and ID_CH3
// keeps its 1.
TEST_F(LinkOffline, CloseWhileOfflineStillReleasesTheTools) {
  AddLinkTools();
  NumChannels = 2;
  frmKeysight::tmrRefresh.SetEnabled(true);
  frmKeysight::shaActivity.SetFillColor(0x0000FF);
  CloseInstrument();
  EXPECT_EQ(ToolState("ID_Remote"), 0);
  EXPECT_EQ(ToolState("ID_CH1"), 0);
  EXPECT_EQ(ToolState("ID_CH2"), 0);
  EXPECT_EQ(ToolState("ID_CH3"), 1);  // beyond NumChannels
  EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0xC0C0C0u);
  for (const auto& c : clicks) EXPECT_TRUE(c.busy);
}

// An address of spaces only counts as empty. It is turned down with its own message, not a VISA
// error.
TEST_F(LinkOffline, BlankAddressOpensNothing) {
  AddLinkTools();
  VisaAddress = "   ";
  OpenInstrument();
  EXPECT_FALSE(Connected);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "VISA Address empty");
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Critical);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  EXPECT_EQ(ToolState("ID_Remote"), 0);
  EXPECT_EQ(platform::visa::OpenSessionCount(), 0);
  // The default "unset" comes back, so this path saves no channel count, unlike a failed open,
  // which stores "2".
  EXPECT_EQ(platform::GetSetting("Veltrane", "Setup", "Channels", "unset"), "unset");
}

namespace {

// A loopback port that nobody listens on.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // sin_port stays 0 from the initialiser, so bind lets the system pick a free port. Without a
  // listen call, connections to it are refused.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Reads back the port the system picked, in network byte order.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

TEST_F(LinkOffline, FailedOpenLeavesTheLinkDown) {
  struct Case {
    std::string address;
    // Matched as a substring, so a text may stop before a part that varies, such as a port number
    // from ClosedPort.
    std::string message;
  };
  // Kept in a variable because the same number is needed twice: in the expected VXI-11 message and
  // in the port mapper setting of each pass.
  const int closedPortMapper = ClosedPort();
  const Case cases[] = {
      {"TCPIP0::127.0.0.1::" + std::to_string(ClosedPort()) + "::SOCKET",
       "*** VISA Error : The resource is not present in the system. (connection refused by 127.0.0.1 port"},
      {"GPIB0::7::INSTR", "*** VISA Error : This kind of resource needs a vendor VISA library, and none is installed."},
      // VXI-11 and HiSLIP are built in: what fails is the connection.
      {"TCPIP0::127.0.0.1::inst0::INSTR",
       "*** VISA Error : The resource is not present in the system. (no VXI-11 port mapper: connection refused by "
       "127.0.0.1 port " + std::to_string(closedPortMapper)},
      {"TCPIP0::127.0.0.1::hislip0," + std::to_string(ClosedPort()) + "::INSTR",
       "*** VISA Error : The resource is not present in the system. (connection refused by 127.0.0.1 port"},
      // Malformed resources name the form expected.
      {"TCPIP0::127.0.0.1::hislip0,99999::INSTR",
       "*** VISA Error : The resource name could not be understood. (TCPIP0::127.0.0.1::hislip0,99999::INSTR; "
       "expected TCPIP[board]::host::hislipN[,port]::INSTR)"},
      {"USB0::0x0957::0x1797::INSTR",
       "*** VISA Error : The resource name could not be understood. (USB0::0x0957::0x1797::INSTR; expected "
       "USB[board]::vendor::product::serial[::interface]::INSTR)"},
      {"TCPIP0::127.0.0.1::inst0::INTRFC", "expected TCPIP[board]::host[::device]::INSTR or TCPIP[board]::host::port::SOCKET)"},
      {"USB0::0x0957::0x1797::NOSUCH::0::INSTR",
       "*** VISA Error : The resource is not present in the system. (no usbtmc device 0x0957:0x1797"},
      {"not a resource", "*** VISA Error : The resource name could not be understood. (not a resource; expected "
                         "TCPIP[board]::host[::device]::INSTR, TCPIP[board]::host::port::SOCKET or USB"},
      {"TCPIP0::127.0.0.1::99999::SOCKET", "*** VISA Error : The resource name could not be understood."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Each address starts from fresh state and settings, so the "2" checked below must have been
    // saved by this pass.
    ResetAllState();
    settings = platform::UseMemorySettings();
    // With no library candidates, the GPIB address meets the "none is installed" case whatever the
    // machine has.
    platform::visa::SetLibraryCandidates({});
    // Roots that don't exist keep real USB devices on the machine out of the result.
    platform::visa::SetUsbRoots({"/nonexistent-sysfs", "/nonexistent-dev"});
    platform::visa::SetPortMapperPort(static_cast<uint16_t>(closedPortMapper));
    ui.boxes.clear();
    AddLinkTools();
    // Starts at 4 so that a saved "2" can't simply be the starting count.
    NumChannels = 4;
    VisaAddress = c.address;
    OpenInstrument();
    EXPECT_FALSE(Connected);
    // An assertion, since the next line indexes the first box; a failure here ends the whole test,
    // not just this address.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_THAT(ui.boxes[0].text, HasSubstr(c.message));
    EXPECT_EQ(ToolState("ID_Remote"), 0);
    // Two channels are saved; the rebuilt tool bar then counts on its own.
    EXPECT_EQ(platform::GetSetting("Veltrane", "Setup", "Channels"), "2");
    EXPECT_EQ(platform::visa::OpenSessionCount(), 0);  // the default resource too
    // Green is the colour of an open link.
    EXPECT_NE(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
    EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled());
  }
}

TEST_F(LinkOffline, StripControlCharsKeepsPrintableAndDelete) {
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
  // and c is one.
  std::string t = std::string("\x01 a\tb\r\n\x1f") + "\x7f" + "c\n";
  StripControlChars(t);
  // Bytes below 0x20 go (0x01, tab, CR, LF, 0x1F), while the space at 0x20 and the delete
  // character 0x7F stay: eleven characters become five.
  EXPECT_EQ(t, " ab\x7f" "c");
}
