// The INI file behind the settings: text written by hand or by another tool
// comes back unchanged, our own writes survive any text, and writes of two
// stores on one file merge instead of overwriting each other.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/settings_store.h"
#include "support/reset.h"

namespace {

// Opening WriteOnly truncates, and without the Text flag the bytes, CRLF included, land as given.
// The file is closed when f goes out of scope, so a store built after the call sees the whole
// text. ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the
// calling test still runs on.
void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

TEST(SettingsFile, HandWrittenValuesComeBackAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Veltrane.ini");
  // The byte order mark sits directly before the first "[Macros]", so Caption9 is found only if
  // the mark is skipped and the two sections of that name are merged. Caption4 is one quoted
  // string and loses its quotes and escapes, while Caption5 merely starts and ends with a quote
  // and stays as it is. A ";" or "#" starts a comment only at the beginning of a line: Caption6
  // keeps both.
  WriteFile(path,
            "\xEF\xBB\xBF[Macros]\r\nCaption9=first line\r\n; written with a text editor\r\n"
            "[Macros]\r\n"
            "Command1_1=:MEASure:VPP CHAN1,CHAN2\r\n"
            "Command2_1 =  :DISPlay:LABel \"A, B\"  \r\n"
            "Caption3=C:\\scope\\macro\r\n"
            "Caption4=\"quoted, with \\\"escapes\\\"\"\r\n"
            "Caption5=\"a\", \"b\"\r\n"
            "Caption6=x=y;z # not a comment\r\n"
            "# a comment line\r\n"
            "\r\n"
            "[Setup]\r\n"
            "  Top = 1500  \r\n"
            "VISA=TCPIP0::127.0.0.1::5025::SOCKET\r\n"
            "Empty=\r\n");
  platform::QSettingsBackend store(path.toStdString());
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"Macros", "Command1_1", ":MEASure:VPP CHAN1,CHAN2"},
      {"Macros", "Command2_1", ":DISPlay:LABel \"A, B\""},
      {"Macros", "Caption3", "C:\\scope\\macro"},
      {"Macros", "Caption4", "quoted, with \"escapes\""},
      {"Macros", "Caption5", "\"a\", \"b\""},
      {"Macros", "Caption6", "x=y;z # not a comment"},
      {"Setup", "VISA", "TCPIP0::127.0.0.1::5025::SOCKET"},
      {"Setup", "Empty", ""},
      {"Setup", "Top", "1500"},
      {"Macros", "Caption9", "first line"},
  };
  for (const auto& c : cases) {
    auto v = store.Read("Veltrane", c.section, c.key);
    ASSERT_TRUE(v.has_value()) << c.key;
    EXPECT_EQ(*v, c.text) << c.key;
  }
  // An absent key gives no value at all, unlike "Empty=", which gives an empty text. VISA stands
  // under Setup only, so asking for it in Macros must not find it.
  EXPECT_FALSE(store.Read("Veltrane", "Setup", "Missing").has_value());
  EXPECT_FALSE(store.Read("Veltrane", "Macros", "VISA").has_value());
}

TEST(SettingsFile, AnyTextSurvivesAWriteAndAFreshRead) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Veltrane.ini").toStdString();
  const std::string values[] = {"",         " leading",      "trailing ",   "a,b, c",      "\"quoted\"",
                                "\"",       "back\\slash",   "semi;colon",  "line\nbreak", "cr\rtab\t",
                                "\x01\x7f", "\xc3\xbcmlaut", "=eq=",        "#hash",       ";semi",
                                "[brackets]", "@Variant(x)", "%41 percent", "200."};
  {
    // The inner scope destroys the writer before the reader exists, so the values can only come
    // back through the file.
    platform::QSettingsBackend writer(path);
    int i = 0;
    for (const auto& v : values) writer.Write("Veltrane", "Macros", "Command1_" + std::to_string(++i), v);
  }
  platform::QSettingsBackend reader(path);
  // The count restarts so that the keys match those written: the empty text is Command1_1, "200."
  // is Command1_19.
  int i = 0;
  for (const auto& v : values) {
    auto got = reader.Read("Veltrane", "Macros", "Command1_" + std::to_string(++i));
    ASSERT_TRUE(got.has_value()) << i;
    EXPECT_EQ(*got, v) << i;
  }
}

TEST(SettingsFile, TwoStoresOnOneFileKeepEachOthersWrites) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Veltrane.ini").toStdString();
  // Both stores exist before either writes. One that saved just its own picture of the file would
  // lose the other's entry: a's second write must keep the AVG that b put into the same section in
  // between.
  platform::QSettingsBackend a(path);
  platform::QSettingsBackend b(path);
  a.Write("Veltrane", "Setup", "VISA", "one");
  b.Write("Veltrane", "FFT", "AVG", "3");
  a.Write("Veltrane", "FFT", "Window", "2");
  platform::QSettingsBackend fresh(path);
  EXPECT_EQ(fresh.Read("Veltrane", "Setup", "VISA").value_or("?"), "one");
  EXPECT_EQ(fresh.Read("Veltrane", "FFT", "AVG").value_or("?"), "3");
  EXPECT_EQ(fresh.Read("Veltrane", "FFT", "Window").value_or("?"), "2");
}

TEST(SettingsFile, AWriteThatCannotLastIsReported) {
  QTemporaryDir dir;
  // The settings folder would have to be inside a plain file.
  WriteFile(dir.filePath("plain"), "x");
  // A path that runs through a plain file fails whatever the user's permissions are.
  const std::string path = dir.filePath("plain/Veltrane.ini").toStdString();
  platform::QSettingsBackend store(path);
  std::vector<std::string> errors;
  store.onError = [&](const std::string& t) { errors.push_back(t); };
  store.Write("Veltrane", "Setup", "VISA", "x");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  // The failed write is still readable from this store, which holds the value until it can be
  // saved.
  EXPECT_EQ(store.Read("Veltrane", "Setup", "VISA").value_or("?"), "x");

  // Once the place is usable, the next write lasts with the earlier one.
  ASSERT_TRUE(QFile::remove(dir.filePath("plain")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("plain"));
  // No second error may come, and this write must also carry the VISA entry that failed before.
  store.Write("Veltrane", "FFT", "AVG", "2");
  EXPECT_EQ(errors.size(), 1u);
  platform::QSettingsBackend fresh(path);
  EXPECT_EQ(fresh.Read("Veltrane", "Setup", "VISA").value_or("?"), "x");
  EXPECT_EQ(fresh.Read("Veltrane", "FFT", "AVG").value_or("?"), "2");
}

// A file-size limit (ulimit -f) cuts the new file short: the write is
// reported and the old file stays whole, never replaced by the cut one.
TEST(SettingsFile, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Veltrane.ini");
  QByteArray old = "[Macros]\n";
  for (int n = 1; n <= 10; ++n) old += "Command1_" + QByteArray::number(n) + "=:MEASure:VPP CHAN1,CHAN2\n";
  WriteFile(path, old);
  // The limit applies to the whole process, and a lowered hard limit cannot be raised again
  // without privilege, so a child takes it and the test program keeps its own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit limit {100, 100};  // the file is some 320 bytes
    // Writing past the limit raises SIGXFSZ, which by default ends the process; the parent would
    // then see WIFEXITED false and fail.
    setrlimit(RLIMIT_FSIZE, &limit);
    platform::QSettingsBackend store(path.toStdString());
    int errors = 0;
    store.onError = [&](const std::string&) { ++errors; };
    store.Write("Veltrane", "FFT", "AVG", "3");
    // The exit code carries the result, since the parent does not see checks made in the child.
    // _exit also skips destructors, so the child does not remove the temporary folder the parent
    // still examines, and it does not run the remaining tests a second time.
    _exit(errors == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  // Hidden and System entries are listed too, so a leftover partial file with a dot name would
  // show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Veltrane.ini"});
}

}  // namespace

namespace {

// These tests save through the program-wide store and read the shared status line instead of using
// a backend of their own.
class InstalledStore : public StateTest {};

TEST_F(InstalledStore, ProgramStoreTellsAFailedWriteInTheStatusLine) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("plain"), "x");
  const std::string path = dir.filePath("plain/Veltrane.ini").toStdString();
  // No onError is set here: the message must come from what the installation itself connects.
  mainwin::InstallSettingsStore(path);
  platform::SaveSetting("Veltrane", "FFT", "AVG", "3");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Settings not saved: " + path);
}

TEST_F(InstalledStore, ProgramStoreKeepsWhatItWrites) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Veltrane.ini").toStdString();
  mainwin::InstallSettingsStore(path);
  platform::SaveSetting("Veltrane", "Macros", "Command1_2", ":MEASure:DELay CHAN1,CHAN2");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  // The installed store is still in place, so the value must have reached the file by the time
  // SaveSetting returned, not at shutdown.
  platform::QSettingsBackend fresh(path);
  EXPECT_EQ(fresh.Read("Veltrane", "Macros", "Command1_2").value_or("?"), ":MEASure:DELay CHAN1,CHAN2");
}

}  // namespace
