/*
 * Resolves a picture's name against a folder chosen anew on each call.
 */
#include "support/picture_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

QString PicturePath(const std::string& name) {
  const QString file = QString::fromStdString(name);
  // An empty value counts as unset.
  if (const char* keep = std::getenv("VELTRANE_SHOT_DIR"); keep && *keep) {
    QDir().mkpath(QString::fromLocal8Bit(keep));
    return QDir(QString::fromLocal8Bit(keep)).filePath(file);
  }
  // Static, because a plain local would delete the folder on return.
  static const QTemporaryDir folder(QDir::tempPath() + "/veltrane-pictures-XXXXXX");
  return folder.filePath(file);
}
