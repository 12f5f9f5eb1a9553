/*
 * Gives the fuzz targets a process-wide sandbox and a clean start for each input. Init runs once,
 * before the first input, and moves the per-user folders into a temporary one before it creates
 * the Qt application. Fresh then resets the shared state on both sides of an input, and a broken
 * property ends in an abort, which libFuzzer reports as a crash.
 */
#include "fuzz_support.h"

#include <QApplication>
#include <QFile>
#include <QDir>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "support/reset.h"

namespace fuzz {
namespace {
QApplication* g_app = nullptr;
std::string g_dir;
}  // namespace

void Init(int* argc, char*** argv) {
  if (g_app) return;
  // Per-user folders of the run's own, so no real settings, lock or data
  // folder is touched.
  char tmpl[] = "/tmp/veltrane-fuzz-XXXXXX";
  // mkdtemp fills in the X characters in place, so the template must be a writable array.
  if (!mkdtemp(tmpl)) Fail("no temporary folder");
  g_dir = tmpl;
  for (const char* sub : {"/runtime", "/data", "/config"}) mkdir((g_dir + sub).c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (g_dir + "/runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_dir + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
  // Qt picks its platform plugin while QApplication is constructed, so this must be set first.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_app = new QApplication(*argc, *argv);
  // Runs on a normal exit only; the abort in Fail skips it and leaves the folder behind.
  std::atexit([] { QDir(QString::fromStdString(g_dir)).removeRecursively(); });
}

Fresh::Fresh() {
  // The member ui is already constructed when this reset runs.
  ResetAllState();
  settings = platform::UseMemorySettings();
}
Fresh::~Fresh() { ResetAllState(); }

const std::string& TempDir() { return g_dir; }

std::string WriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = TempDir() + "/" + name;
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write " + path);
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // A file that cannot be opened gives the same result as an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

// libFuzzer calls this once before the first input, for every target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}
