#include <QApplication>
#include <QWidget>

#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/controls.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  // A save past a file-size limit fails and says so; it does not end the program.
  platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Veltrane");
  QCoreApplication::setApplicationName("Veltrane");

  mainwin::InstallSettingsStore();
  platform::Timer::SetRealTicks(true);

  frmKeysight::Window w;
  // A log-out or a service stop (SIGTERM, SIGHUP) closes the main window as
  // its close button does, so the shut-down settings are written and the
  // link is closed. An open modal dialog is cancelled first: it would keep
  // the program running after its main window.
  platform::TerminationSignals ending([&w] {
    for (int i = 0; i < 16 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
    w.CloseUnattended();
    QCoreApplication::quit();
  });
  mainwin::Form_Initialize();
  // A second copy ends at once, silently.
  if (!mainwin::Form_Load(w)) return 0;
  w.show();
  return app.exec();
}
