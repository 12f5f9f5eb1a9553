#include <QApplication>

#include "main_window/frmKeysight.h"
#include "platform/controls.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Veltrane");
  platform::Timer::SetRealTicks(true);
  frmKeysight::Window w;
  w.show();
  return app.exec();
}
