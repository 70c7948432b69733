#include "tavri/ms/importer/AddMetaInformationStep.h"

#include "tavri/Assert.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/importer/Region.h"

namespace tavri::ms::importer {

void AddMetaInformationStep::apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) {
  TAVRI_ASSERT_NOT_NULL(imported);
  TAVRI_ASSERT_NOT_NULL(created);
  // The stored object ignores an empty meta value, so a region without colour keeps its own.
  created->setColor(imported->getColor());
}

}  // namespace tavri::ms::importer
