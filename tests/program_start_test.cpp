// The real program started twice on its own per-user folders: the first copy
// comes up idle (no connection to the configured instrument), the second
// ends at once without touching the settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>

#include <sys/resource.h>

#include "support/listening_socket.h"

namespace {

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    QDir r(root.path());
    r.mkpath("config/Veltrane");
    r.mkpath("runtime");
    QFile::setPermissions(root.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
  }
  void TearDown() override {
    for (QProcess* p : {&first, &second}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(2000);
      }
    }
  }
  void Start(QProcess& p) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VELTRANE_PATH, {});
    ASSERT_TRUE(p.waitForStarted(5000));
  }
  // Starts p and, once it is up, ends it by a termination request as a
  // log-out does; it must end by itself, in order. What it wrote.
  std::string EndedByRequest(QProcess& p) {
    Start(p);
    const QString lock = root.filePath("runtime/Veltrane.lock");
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(lock) && t.elapsed() < 10000 && !p.waitForFinished(20)) {
    }
    EXPECT_TRUE(QFileInfo::exists(lock) && p.state() == QProcess::Running) << "the program did not come up";
    if (p.state() == QProcess::Running) {
      EXPECT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
      EXPECT_TRUE(p.waitForFinished(10000)) << "the program did not end";
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    return p.readAll().toStdString();
  }
  QString SettingsFile() const { return root.filePath("config/Veltrane/Veltrane.ini"); }
  QByteArray ReadSettings() const {
    QFile f(SettingsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Declared before the processes, so it is destroyed after them and the folders outlive the
  // programs using them.
  QTemporaryDir root;
  QProcessEnvironment env;
  QProcess first, second;
};

TEST_F(ProgramStart, FirstCopyIsIdleAndASecondEndsSilently) {
  ListeningSocket instrument;
  ASSERT_TRUE(instrument.ok());
  {
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FFT]\nAVG=3\n\n[Setup]\nVISA=TCPIP0::127.0.0.1::" + QByteArray::number(instrument.port()) +
            "::SOCKET\nChannels=4\nDSO=1\n");
  }
  // Taken before either copy starts, so the later comparison also covers writes by the idle first
  // copy.
  const QByteArray before = ReadSettings();

  Start(first);
  // The lock appears during start-up; the first copy then keeps running.
  const QString lock = root.filePath("runtime/Veltrane.lock");
  // Waiting 20 ms for the process to finish doubles as the polling interval: an early exit fails
  // at once with the program's output, not after the full 10 s.
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(lock) && t.elapsed() < 10000) ASSERT_FALSE(first.waitForFinished(20)) << first.readAll().toStdString();
  ASSERT_TRUE(QFileInfo::exists(lock));
  EXPECT_FALSE(instrument.ConnectedWithin(300));
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(QFileInfo(root.filePath("data/Veltrane")).isDir());

  Start(second);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_FALSE(instrument.ConnectedWithin(50));
}

TEST_F(ProgramStart, TerminationRequestsCloseTheWindowAndWriteTheShutDownSettings) {
  for (int sig : {SIGTERM, SIGHUP}) {
    // Each signal starts from the same one-key file, so the other keys checked below must have
    // been written by this run's shut-down.
    QFile::remove(SettingsFile());
    {
      QFile f(SettingsFile());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("[FFT]\nWindow=3\n");
    }
    // Local to the pass and unknown to TearDown; the QProcess destructor kills it if an ASSERT
    // leaves early.
    QProcess p;
    Start(p);
    // A signal that arrives before the program handles it would end the process by default action
    // and be reported as a crash, so the lock is awaited first.
    const QString lock = root.filePath("runtime/Veltrane.lock");
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(lock) && t.elapsed() < 10000) ASSERT_FALSE(p.waitForFinished(20));
    ASSERT_TRUE(QFileInfo::exists(lock));
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
    ASSERT_TRUE(p.waitForFinished(10000)) << sig;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
    EXPECT_EQ(p.exitCode(), 0) << sig;
    // The keys the close button's shut-down writes, the window's size among them.
    const QByteArray settings = ReadSettings();
    for (const char* key : {"Window=3", "AVG=0", "SCALE=0", "BWL=200", "BW=0", "DVM=0", "WGEN=0", "Width="})
      EXPECT_TRUE(settings.contains(key)) << sig << " " << key << "\n" << settings.toStdString();
  }
}

// The settings folder cannot be made (a plain file stands where it would
// be, which stops root as well): nobody is there to answer a message box,
// so the shut-down says so on standard error and the program ends.
TEST_F(ProgramStart, ATerminationRequestTellsUnwritableSettingsOnStandardError) {
  ASSERT_TRUE(QDir(root.filePath("config")).removeRecursively());
  ASSERT_TRUE(QDir(root.path()).mkdir("config"));
  {
    QFile plain(root.filePath("config/Veltrane"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  }
  QProcess p;
  const std::string told = EndedByRequest(p);
  EXPECT_NE(told.find("Settings not saved: " + SettingsFile().toStdString() + "\n"), std::string::npos) << told;
}

// Under a file-size limit (ulimit -f) too small for the settings file, the
// shut-down's writes fail like any other: the program is not killed, says
// so, and the old settings file stays whole.
TEST_F(ProgramStart, AFileSizeLimitFailsTheSettingsWriteWithoutEndingTheProgram) {
  QByteArray old = "[Macros]\n";
  for (const char* key : {"Command1_", "Command2_"})
    for (int n = 1; n <= 10; ++n)
      old += key + QByteArray::number(n) + "=:MEASure:DELay CHAN1,CHAN2;:MEASure:FREQuency CHAN1\n";
  old += "[FFT]\nWindow=3\n";
  ASSERT_GT(old.size(), 1024);
  {
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  }
  QProcess p;
  p.setChildProcessModifier([] {
    struct rlimit limit {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    struct rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  });
  const std::string told = EndedByRequest(p);
  EXPECT_NE(told.find("Settings not saved: " + SettingsFile().toStdString() + "\n"), std::string::npos) << told;
  EXPECT_EQ(ReadSettings(), old);
}

}  // namespace
