// The key table: names, defaults, text encoding and the ranges that keep a
// damaged or foreign store from driving the program outside its tables.
#include <gtest/gtest.h>

#include "main_window/settings_keys.h"
#include "support/reset.h"

namespace {

using mainwin::SettingKey;
using K = SettingKey;

// Gives the tests the raw text beneath mainwin's typed functions: Store plants it as another
// program might have left it, Stored shows exactly what a write produced.
class SettingKeys : public StateTest {
 protected:
  void Store(const char* section, const std::string& key, const std::string& text) {
    platform::SaveSetting("Veltrane", section, key, text);
  }
  // Looks in the map directly, so no default can hide a key that was not written; "<absent>" tells
  // such a key from one holding empty text.
  std::string Stored(const char* section, const std::string& key) {
    auto it = settings->values.find({"Veltrane", section, key});
    return it == settings->values.end() ? "<absent>" : it->second;
  }
};

TEST_F(SettingKeys, EmptyStoreReadsTheDefaults) {
  EXPECT_EQ(mainwin::ReadInt(K::Top), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Left), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Height), 11760);
  EXPECT_EQ(mainwin::ReadInt(K::Width), 14580);
  EXPECT_EQ(mainwin::ReadText(K::Visa), "");
  EXPECT_EQ(mainwin::ReadInt(K::Dso), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Channels), 2);
  EXPECT_FALSE(mainwin::ReadBool(K::Dvm));
  EXPECT_FALSE(mainwin::ReadBool(K::Wgen));
  EXPECT_EQ(mainwin::ReadInt(K::FftWindowKey), 6);
  EXPECT_EQ(mainwin::ReadInt(K::Avg), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Scale), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Auto), 0);
  EXPECT_EQ(mainwin::ReadInt(K::Algo), 2);
  EXPECT_EQ(mainwin::ReadNumber(K::Bwl), 200);
  EXPECT_FALSE(mainwin::ReadBool(K::Bw));
  // Buttons count from 1, and a caption's default is built from the number: button 3 reads "MAC3".
  for (int n = 1; n <= mainwin::kMacroCount; ++n) {
    EXPECT_EQ(mainwin::ReadText(K::MacroCaption, n), "MAC" + std::to_string(n));
    EXPECT_EQ(mainwin::ReadText(K::MacroCommand1, n), "");
    EXPECT_EQ(mainwin::ReadText(K::MacroCommand2, n), "");
    EXPECT_FALSE(mainwin::ReadBool(K::MacroSweep, n));
  }
  // Reading a missing key must not write its default back.
  EXPECT_EQ(settings->writes, 0);
}

// The underscore keeps a command's own digit apart from the button's: command 1 of button 3 is
// "Command1_3". Captions and sweeps have no digit of their own and take the number directly.
TEST_F(SettingKeys, MacroKeysCarryTheButtonNumberInPlainDigits) {
  EXPECT_EQ(mainwin::KeyName(K::MacroCaption, 1), "Caption1");
  EXPECT_EQ(mainwin::KeyName(K::MacroCommand1, 3), "Command1_3");
  EXPECT_EQ(mainwin::KeyName(K::MacroCommand2, 10), "Command2_10");
  EXPECT_EQ(mainwin::KeyName(K::MacroSweep, 10), "Sweep10");
  EXPECT_EQ(mainwin::KeyName(K::Visa), "VISA");
  mainwin::WriteText(K::MacroCommand2, "*RST", 10);
  EXPECT_EQ(Stored("Macros", "Command2_10"), "*RST");
}

TEST_F(SettingKeys, ValuesRoundTripInTheirTextForm) {
  // written value -> stored text -> value read back
  struct NumberCase {
    SettingKey key;
    double value;
    const char* text;
  } numbers[] = {
      {K::Bwl, 200, "200"},        {K::Bwl, 20.5, "20.5"},   {K::Dso, -1, "-1"},
      {K::Top, 1500, "1500"},      {K::Width, 14580, "14580"}, {K::Avg, 3, "3"},
      {K::FftWindowKey, 0, "0"},   {K::Channels, 4, "4"},    {K::Algo, 3, "3"},
  };
  // The stored text is compared as well as the value, because "200.000" would still read back as
  // 200 yet change the form of the file.
  for (const auto& c : numbers) {
    mainwin::WriteNumber(c.key, c.value);
    const auto& info = mainwin::InfoOf(c.key);
    EXPECT_EQ(Stored(info.section, info.key), c.text) << info.key;
    EXPECT_EQ(mainwin::ReadNumber(c.key), c.value) << info.key;
  }
  // True comes first, so the second round also proves that false overwrites an earlier "1" with
  // "0" instead of leaving it.
  for (bool v : {true, false}) {
    mainwin::WriteBool(K::Dvm, v);
    EXPECT_EQ(Stored("Setup", "DVM"), v ? "1" : "0");
    EXPECT_EQ(mainwin::ReadBool(K::Dvm), v);
    mainwin::WriteBool(K::MacroSweep, v, 4);
    EXPECT_EQ(Stored("Macros", "Sweep4"), v ? "1" : "0");
    EXPECT_EQ(mainwin::ReadBool(K::MacroSweep, 4), v);
  }
  // Blanks around the text are dropped by the time it is stored, not merely when it is read.
  mainwin::WriteText(K::Visa, "  TCPIP0::127.0.0.1::5025::SOCKET ");
  EXPECT_EQ(Stored("Setup", "VISA"), "TCPIP0::127.0.0.1::5025::SOCKET");
  mainwin::WriteText(K::MacroCommand1, ":MEASure:VPP CHAN1,CHAN2", 1);
  EXPECT_EQ(mainwin::ReadText(K::MacroCommand1, 1), ":MEASure:VPP CHAN1,CHAN2");
}

// Text without a leading number counts as 0, and whole-number settings round halves to the even
// neighbour: "2.5" gives 2, "3.5" gives 4. The result is then checked against the key's own range,
// and a value outside it becomes the default. So "four" for Channels goes through 0 to 2, while
// "junk" for Height stays 0, which is allowed there, and "-300" becomes 11760.
TEST_F(SettingKeys, StoredTextReadsAsItsLeadingNumberWithinItsMeaning) {
  struct Case {
    SettingKey key;
    const char* text;
    double expected;
  } cases[] = {
      {K::Bwl, "200.", 200},        {K::Bwl, "5", 5},            {K::Bwl, "abc", 0},
      {K::Avg, "3", 3},             {K::Avg, "4", 4},            {K::Avg, "20", 0},
      {K::Avg, "-1", 0},            {K::Avg, "2.5", 2},          {K::Avg, "3.5", 4},
      {K::Avg, "x", 0},             {K::FftWindowKey, "0", 0},   {K::FftWindowKey, "7", 6},
      {K::FftWindowKey, "-2", 6},   {K::FftWindowKey, "abc", 0}, {K::Scale, "2", 2},
      {K::Scale, "3", 0},           {K::Channels, "4", 4},       {K::Channels, "2", 2},
      {K::Channels, "8", 2},        {K::Channels, "3", 2},       {K::Channels, "0", 2},
      {K::Channels, "four", 2},     {K::Dso, "1", 1},            {K::Dso, "-1", -1},
      {K::Dso, "5", 0},             {K::Algo, "0", 0},           {K::Algo, "9", 2},
      {K::Auto, "1", 1},            {K::Auto, "2", 0},           {K::Height, "0", 0},
      {K::Height, "-300", 11760},   {K::Height, "junk", 0},      {K::Top, " -45", -45},
      {K::Top, "1e12", 0},
  };
  for (const auto& c : cases) {
    const auto& info = mainwin::InfoOf(c.key);
    // Each case overwrites its key before reading, so repeated keys do not affect one another.
    Store(info.section, info.key, c.text);
    EXPECT_EQ(mainwin::ReadNumber(c.key), c.expected) << info.key << " = \"" << c.text << "\"";
  }
}

// Bw is true for the number 1 alone, so "2" and "-1" are false, yet "1.0" is true because the
// number is compared, not the text. MacroSweep takes any of the tested nonzero numbers as true,
// including "-1". Words such as "yes" and "no" are false.
TEST_F(SettingKeys, BooleansFollowTheirOwnRule) {
  struct Case {
    SettingKey key;
    const char* text;
    bool expected;
  } cases[] = {
      {K::Bw, "1", true},          {K::Bw, "2", false},         {K::Bw, "-1", false},
      {K::Bw, "1.0", true},        {K::Dvm, "yes", false},      {K::Wgen, "1", true},
      {K::MacroSweep, "-1", true}, {K::MacroSweep, "7", true},  {K::MacroSweep, "0", false},
      {K::MacroSweep, "no", false},
  };
  for (const auto& c : cases) {
    const auto& info = mainwin::InfoOf(c.key);
    // Store and ReadBool must both get button 4, or a sweep case would plant one entry and read
    // another.
    Store(info.section, mainwin::KeyName(c.key, 4), c.text);
    EXPECT_EQ(mainwin::ReadBool(c.key, 4), c.expected) << info.key << " = \"" << c.text << "\"";
  }
  // true written by another tool comes back as "1" when written again
  Store("Macros", "Sweep4", "-1");
  mainwin::WriteBool(K::MacroSweep, mainwin::ReadBool(K::MacroSweep, 4), 4);
  EXPECT_EQ(Stored("Macros", "Sweep4"), "1");
}

}  // namespace
