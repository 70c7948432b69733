/*
 * Writes one set of meta values onto each object of a list, in list order.
 */
#include "tavri/ms/pipeline/MetaInformationTagger.h"

#include "tavri/Assert.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::pipeline {

MetaInformationTagger::MetaInformationTagger() {
  registerInput(metaInformationInput_, 1, "");
  registerInput(objectsInput_, 1, "");
}

void MetaInformationTagger::execute(Callback& callback) {
  callback.status(0, 0, "Tagging MetaInformation");
  for (const std::shared_ptr<StorageObject>& object : *objectsInput_.get()) {
    // Checked inside the loop, so the objects ahead of a null entry are already tagged when it is
    // reached.
    TAVRI_ASSERT_NOT_NULL(object);
    object->setMetaInformation(*metaInformationInput_.get());
  }
  callback.finished();
}

}  // namespace tavri::ms::pipeline
