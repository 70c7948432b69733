#include "tavri/ms/exporter/LabelsInSpotOrder.h"

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms::exporter {

std::vector<std::uint64_t> readLabelsInSpotOrder(Labels& labels, const SpotList& spots) {
  std::vector<std::uint64_t> values;
  if (labels.getType() == "InteractiveLabels") {
    labels.load();
    values.reserve(spots.size());
    for (const std::uint64_t spot : spots) values.push_back(labels.getLabel(spot));
    return values;
  }
  // Stored label k belongs to spot k of the list: no lookup per spot, which counts for 10^6 spots.
  values = labels.getStorage()->getLabelValues(labels);
  values.resize(spots.size(), Labels::kNoLabel);
  return values;
}

}  // namespace tavri::ms::exporter
