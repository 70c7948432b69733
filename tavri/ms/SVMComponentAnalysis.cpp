/*
 * Sets only the type name; all other behaviour comes from the base class.
 */
#include "tavri/ms/SVMComponentAnalysis.h"

namespace tavri::ms {

SVMComponentAnalysis::SVMComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : ComponentAnalysis(storage, id) {
  setType("SVM");
}

}  // namespace tavri::ms
