/*
 * Sets the type name "NMF" on a component analysis at construction.
 */
#include "tavri/ms/NMF.h"

namespace tavri::ms {

NMF::NMF(const std::shared_ptr<IStorage>& storage, const std::string& id) : ComponentAnalysis(storage, id) {
  setType("NMF");
}

}  // namespace tavri::ms
