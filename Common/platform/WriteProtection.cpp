/*
 * Combines the owner's write bit with this process's own access; a missing path is not protected.
 */
#include "Common/platform/WriteProtection.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool WriteProtection::isWriteProtected(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  // Needed besides `access`, which lets root write whatever the bits say.
  if (!info.permissions().testFlag(QFileDevice::WriteOwner)) return true;
  return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}
