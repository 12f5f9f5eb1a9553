#include <QApplication>

#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/controls.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Veltrane");
  QCoreApplication::setApplicationName("Veltrane");

  mainwin::InstallSettingsStore();
  platform::Timer::SetRealTicks(true);

  frmKeysight::Window w;
  mainwin::Form_Initialize();
  // A second copy ends at once, silently.
  if (!mainwin::Form_Load(w)) return 0;
  w.show();
  return app.exec();
}
