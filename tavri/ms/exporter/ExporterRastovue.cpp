/*
 * Turns a stored object into a Rastovue file, with the object's type string choosing the route.
 * The m/z range kinds become a result list in one colour; labels become a flat clustering and
 * interactive labels a clustering tree. Both label routes share the same spot list and the names
 * looked up from it. The query function applies the same type tests as the export, and for labels
 * also looks for the importer's group in the global meta information.
 */
#include "tavri/ms/exporter/ExporterRastovue.h"

#include <array>
#include <cstdint>
#include <vector>
#include <boost/numeric/interval.hpp>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/exporter/LabelsInSpotOrder.h"
#include "tavri/ms/exporter/SpotNames.h"
#include "tavri/ms/exporter/writeClustering.h"
#include "tavri/ms/exporter/writeResultList.h"

namespace tavri::ms::exporter {

namespace {

bool exporterRastovueIsMzRange(const std::string& type) {
  static const std::array<const char*, 5> kinds = {"MzRange", "PeakList", "ThresholdMzRange", "CorrelationMzRange",
                                                   "HypothesisTestMzRange"};
  for (const char* kind : kinds) {
    if (type == kind) return true;
  }
  return false;
}

bool exporterRastovueIsLabels(const std::string& type) { return type == "Labels" || type == "InteractiveLabels"; }

}  // namespace

bool canExportToRastovue(const std::shared_ptr<StorageObject>& object) {
  if (!object) return false;
  const std::string& type = object->getType();
  if (exporterRastovueIsMzRange(type)) return true;
  if (!exporterRastovueIsLabels(type)) return false;
  const auto storage = object->getStorage();
  if (!storage) return false;
  MetaInformation global = storage->getGlobalMetaInformation();
  global.setPath("");
  return global.hasGroup("Dornet importer");
}

void exportToRastovue(const std::shared_ptr<StorageObject>& object, const std::string& path) {
  if (!object) return;
  const std::string& type = object->getType();
  if (exporterRastovueIsMzRange(type)) {
    const auto range = std::dynamic_pointer_cast<MzRange>(object);
    if (!range) return;
    const MzRange::Range intervals = range->getIntervals();
    // The writer gets one colour per interval, so three intervals come with three entries of
    // "#5555ff".
    writeResultList(intervals, std::vector<std::string>(intervals.size(), "#5555ff"), path);
    return;
  }
  if (!exporterRastovueIsLabels(type)) return;
  const auto labels = std::dynamic_pointer_cast<Labels>(object);
  if (!labels) return;
  const SpotList spots = labels->getSpots();
  const std::vector<std::string> spotNames = readSpotNames(*labels->getStorage());
  std::vector<std::string> names;
  names.reserve(spots.size());
  // Entry k names the k-th spot of the list, not spot k of the project: spots 4 and 7 give
  // names[0] and names[1].
  for (const std::uint64_t spot : spots) names.push_back(spotNameOf(spotNames, spot));
  if (type == "InteractiveLabels") {
    writeClusteringTree(labels->getMergeList(), names, path);
    return;
  }
  // The labels come back in the order and length of the same spot list, so label k and name k
  // belong to one spot.
  writeClustering(readLabelsInSpotOrder(*labels, spots), names, path);
}

}  // namespace tavri::ms::exporter
