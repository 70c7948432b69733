/*
 * Reduces a file path to its absolute folder and asks the replaceable probe, or the file system
 * when none is set.
 */
#include "Common/platform/DriveTypeProbe.h"

#include <QFileInfo>

#include <utility>

namespace {

DriveTypeProbe::Probe& driveTypeProbeOverride() {
  // Built on first use and empty until `setProbe` fills it.
  static DriveTypeProbe::Probe probe;
  return probe;
}

}  // namespace

tavri::utils::DriveType DriveTypeProbe::probe(const QString& filePath) {
  const std::string folder = QFileInfo(filePath).absolutePath().toUtf8().toStdString();
  const Probe& probe = driveTypeProbeOverride();
  return probe ? probe(folder) : tavri::utils::getDriveType(folder);
}

void DriveTypeProbe::setProbe(Probe probe) {
  driveTypeProbeOverride() = std::move(probe);
}
