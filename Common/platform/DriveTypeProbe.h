#pragma once

#include <QString>

#include <functional>
#include <string>

#include "tavri/utils/DriveType.h"

/// The kind of drive a project file lies on, asked of the file system of the file's folder.
class DriveTypeProbe {
public:
  using Probe = std::function<tavri::utils::DriveType(const std::string& folder)>;

  /// The drive type of the folder holding the file (the folder need not hold the file yet).
  static tavri::utils::DriveType probe(const QString& filePath);
  /// Tests: asks this probe with the folder instead of the file system; an empty one restores it.
  static void setProbe(Probe probe);
};
