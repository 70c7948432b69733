/*
 * Sets the type name "PCA" on a component analysis at construction.
 */
#include "tavri/ms/PCA.h"

namespace tavri::ms {

PCA::PCA(const std::shared_ptr<IStorage>& storage, const std::string& id) : ComponentAnalysis(storage, id) {
  setType("PCA");
}

}  // namespace tavri::ms
