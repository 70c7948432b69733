/*
 * Sets the type name "PLSA" on a component analysis at construction.
 */
#include "tavri/ms/PLSA.h"

namespace tavri::ms {

PLSA::PLSA(const std::shared_ptr<IStorage>& storage, const std::string& id) : ComponentAnalysis(storage, id) {
  setType("PLSA");
}

}  // namespace tavri::ms
