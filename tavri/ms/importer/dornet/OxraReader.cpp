/*
 * Presents the outside library's access object as a reader for one data set. Opening sets the
 * parameters, opens the data set and then selects all spots, in that order. The parameter setters
 * fetch the current parameters, change their own fields and write the whole set back, so the other
 * settings are carried over. The getters ask the access object each time, so no second copy can go
 * stale.
 */
#include "tavri/ms/importer/dornet/OxraReader.h"

#include <filesystem>
#include <limits>
#include <vector>

#include "tavri/utils/Encoding.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::importer::dornet {

namespace {

// The logger is created on first use, so it does not depend on the order in which static objects
// are initialised.
const utils::Logger& oxraReaderLog() {
  static const utils::Logger logger("OxraReader");
  return logger;
}

}  // namespace

OxraReader::~OxraReader() {
  if (opened_) access_.closeDataSet();
}

bool OxraReader::open(const std::string& path) {
  // One object serves one data set; a second open is refused and leaves the first in place.
  if (opened_) return false;
  if (!access_.loadLibrary() || path.empty()) return false;

  ReaderParameters parameters;
  parameters.pointCount = -1;
  parameters.massHigh = std::numeric_limits<double>::max();
  access_.setParameters(parameters);

  const std::filesystem::path file(utils::utf8ToLocal8Bit(path));
  // For the path a/b/run.seq the folder is a/b and the name is run. make_preferred switches the
  // folder to the platform's own separator.
  const auto folder = file.parent_path().make_preferred().string();
  const auto name = file.stem().string();
  if (!access_.openDataSet(folder, name)) {
    oxraReaderLog().error() << "CSpectraAccess.openDataSet() failed. Dataset: " << path << " directory: " << folder
                            << " file name: " << name;
    return false;
  }
  if (!access_.setUseAllSpots()) {
    oxraReaderLog().error() << "CSpectraAccess: setUseAllSpots() failed. Dataset: " << path;
    return false;
  }
  dataSetPath_ = path;
  opened_ = true;
  return true;
}

SpectrumData OxraReader::readSpectrum(std::uint64_t index) {
  SpectrumData spectrum;
  spectrum.index = index;
  std::vector<double> intensities;
  if (access_.readSpectrum(index, spectrum.samplePositions, intensities, false)) {
    // The access object delivers doubles, which are narrowed here to the floats of SpectrumData.
    spectrum.intensities.assign(intensities.begin(), intensities.end());
  } else {
    // After a failed read both vectors are empty while the index stays set.
    spectrum.samplePositions.clear();
  }
  return spectrum;
}

SpotInfo OxraReader::getSpotInfo(std::uint64_t index) {
  SpotInfo info;
  // The numbers come from the spot's name: a name of another form gives -1 for all three, and the
  // name itself is still passed on.
  access_.parseSpotName(index, info.area, info.x, info.y);
  info.name = access_.getSpotName(index);
  return info;
}

ReaderParameters OxraReader::parameters() const {
  ReaderParameters parameters;
  access_.getParameters(parameters);
  return parameters;
}

template <typename Change>
bool OxraReader::changeParameters(Change change) {
  // The change is applied to a copy and takes effect through setParameters, whose answer is
  // returned to the caller.
  auto changed = parameters();
  change(changed);
  return access_.setParameters(changed);
}

bool OxraReader::setPointCount(int count) {
  return changeParameters([count](ReaderParameters& p) {
    // Flag and count change together, because getPointCount reports the count only while the flag
    // is set.
    p.fixedPointCount = true;
    p.pointCount = count;
  });
}

bool OxraReader::clearPointCount() {
  return changeParameters([](ReaderParameters& p) {
    p.fixedPointCount = false;
    p.pointCount = -1;
  });
}

int OxraReader::getPointCount() {
  const auto current = parameters();
  return current.fixedPointCount ? current.pointCount : -1;
}

bool OxraReader::setMassLow(double mass) {
  return changeParameters([mass](ReaderParameters& p) { p.massLow = mass; });
}

bool OxraReader::setMassHigh(double mass) {
  return changeParameters([mass](ReaderParameters& p) { p.massHigh = mass; });
}

bool OxraReader::setUseProcessed(bool on) {
  return changeParameters([on](ReaderParameters& p) { p.useProcessed = on; });
}

bool OxraReader::setAlternateMode(bool on) {
  return changeParameters([on](ReaderParameters& p) { p.alternateMode = on; });
}

}  // namespace tavri::ms::importer::dornet
