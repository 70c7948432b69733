/*
 * Supplies the shared parts of an analysis run: failure reports, the stop check, the list of
 * results, the closing flush and the mean spectrum lookup.
 */
#include "tavri/ms/tools/ITool.h"

#include <utility>

#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::tools {

ITool::ITool(std::string name) : name_(std::move(name)) {}

bool ITool::fail(Callback& callback, const std::string& text) {
  callback.error(text);
  return false;
}

bool ITool::mustStop(Callback& callback) { return callback.hasError() || callback.isCancelled(); }

// Uses the meta-information held at this moment, so setMetaInformation has to come before the run.
void ITool::addCreatedObject(const std::shared_ptr<StorageObject>& object) {
  object->setMetaInformation(metaInformation_);
  createdObjects_.push_back(object);
}

bool ITool::finishRun(IStorage& storage, Callback& callback) {
  // Flushed first, so a flush that throws is never followed by a finished report.
  storage.flush();
  callback.finished();
  return true;
}

std::shared_ptr<MeanSpectrum> ITool::getOrCalculateMeanSpectrum(const AbstractRegion& region,
                                                                const std::shared_ptr<Normalization>& normalization,
                                                                Callback& callback) {
  if (auto meanSpectrum = region.getMeanSpectrum(normalization)) return meanSpectrum;
  NoCallback quiet;
  // The calculation is not told the normalization and its reports are dropped, so the second
  // lookup alone decides whether it succeeded.
  region.calculateMeanSpectrum(quiet);
  auto meanSpectrum = region.getMeanSpectrum(normalization);
  if (!meanSpectrum) callback.error("Mean spectrum for region " + region.getName().toString() + " cannot be calculated");
  return meanSpectrum;
}

}  // namespace tavri::ms::tools
