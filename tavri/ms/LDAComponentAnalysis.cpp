/*
 * Tags a ComponentAnalysis with the type name "LDA"; everything else is inherited.
 */
#include "tavri/ms/LDAComponentAnalysis.h"

namespace tavri::ms {

LDAComponentAnalysis::LDAComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : ComponentAnalysis(storage, id) {
  setType("LDA");
}

}  // namespace tavri::ms
