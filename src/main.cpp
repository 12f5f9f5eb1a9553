#include <QApplication>
#include <memory>

#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/controls.h"
#include "platform/settings_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Veltrane");
  QCoreApplication::setApplicationName("Veltrane");

  auto settings = std::make_shared<platform::QSettingsBackend>();
  settings->onError = [](const std::string& text) { instrument::ShowStatus(text); };
  platform::SetSettingsBackend(settings);
  platform::Timer::SetRealTicks(true);

  frmKeysight::Window w;
  mainwin::Form_Initialize();
  // A second copy ends at once, silently.
  if (!mainwin::Form_Load(w)) return 0;
  w.show();
  return app.exec();
}
