#include "acquisition/screen_image.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstddef>

#include "acquisition/sweep.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

void ImportScreenImage() {
  // Its block would land in the buffer of a download still in progress.
  if (RefuseDuringAcquisition()) return;
  platform::BusyPointer busy(platform::Pointer::Hourglass);
  // Ink saver off: the image keeps the instrument's dark screen colours.
  instrument::SendCommand(":HARDcopy:INKSaver OFF");
  const int32_t b = instrument::QueryBlock(":DISPlay:DATA? BMP8BIT, COLor");
  instrument::ShowStatus("Screen image bytes: " + platform::FormatInt(b));
  // Nothing arrived (the link reported why): the last image file stays.
  if (b <= 0 || static_cast<size_t>(b) > instrument::ByteBuffer.size()) return;
  // Never beside the root or the working folder: only in the data folder.
  if (!mainwin::RequireDataFolder()) return;

  const std::string path = mainwin::DataFolder + "/screen.bmp";
  // The new image replaces the old file whole, in one step: a failed write
  // leaves the old file as it was.
  QSaveFile out(QString::fromStdString(path));
  if (!out.open(QIODevice::WriteOnly)) {
    instrument::ShowStatus("Screen image not written to " + path);
    return;
  }
  if (out.write(reinterpret_cast<const char*>(instrument::ByteBuffer.data()), b) != b || !out.commit()) {
    out.cancelWriting();
    instrument::ShowStatus("Screen image not written to " + path);
    return;
  }
  instrument::ShowStatus("Screen image written to " + path);

  // An image that cannot be read keeps the previous picture.
  QImage image;
  if (!image.load(QString::fromStdString(path), "BMP")) return;
  frmKeysight::picKeysight.SetPicture(image);
}

}  // namespace acquisition
