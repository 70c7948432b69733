#pragma once

#include <QString>

/// Whether the user may change a file.
class WriteProtection {
public:
  /// True when the file exists and is read-only: its owner write bit is unset, or this process
  /// may not write it. The bit is looked at first, so a read-only file counts also for root.
  /// A missing file is not write-protected.
  static bool isWriteProtected(const QString& path);
};
