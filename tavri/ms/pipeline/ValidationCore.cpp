/*
 * Measures how far stored labels agree with known classes by walking the regions group by group
 * and comparing each spot's label with the group index. A run ends either with the report and both
 * counts or with an error.
 */
#include "tavri/ms/pipeline/ValidationCore.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms::pipeline {

ValidationCore::ValidationCore() {
  registerInput(labelsInput_, 1, "");
  registerInput(validationSetInput_, 1, "");
}

void ValidationCore::execute(Callback& callback) {
  callback.status(0, 0, "Running validation");
  Labels& labels = **labelsInput_.get();
  // Has to precede the loop, which looks up a label for every spot.
  labels.load();
  unsigned long long tested = 0;
  unsigned long long correct = 0;
  const auto& groups = *validationSetInput_.get();
  for (std::size_t k = 0; k < groups.size(); ++k) {
    for (const auto& region : groups[k]) {
      for (const std::uint64_t spot : region->getSpots()) {
        // A spot in regions of groups 0 and 1 adds two to tested but at most one to correct, so
        // overlapping groups keep the accuracy below 100%.
        ++tested;
        if (labels.getLabel(spot) == k) ++correct;
      }
    }
  }
  // 0 of 0 is no accuracy.
  if (tested == 0) {
    callback.error("The validation regions contain no spectra");
    return;
  }
  std::ostringstream accuracy;
  // Keeps the decimal point independent of the global locale.
  accuracy.imbue(std::locale::classic());
  // The casts avoid integer division: 3 of 4 gives 75.000000 instead of 0.
  accuracy << std::fixed << std::setprecision(6) << static_cast<double>(correct) / static_cast<double>(tested) * 100.0;
  callback.status(2, 2, "Validation results");
  callback.status(2, 2, "Tested: " + std::to_string(tested) + " Spectra");
  callback.status(2, 2, "Correctly classified: " + std::to_string(correct) + " Spectra");
  callback.status(2, 2, "Accuracy: " + accuracy.str() + "%");
  correctOutput_.push(correct);
  testedOutput_.push(tested);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
