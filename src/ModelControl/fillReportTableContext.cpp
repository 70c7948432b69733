/*
 * Collects from the central model what a report table shows and returns it by value as one
 * context. A shared helper fills the part both kinds of report need; each public function calls it
 * first and then adds its own: the m/z-interval object for the main window, the labels and
 * preselected regions for a segmentation. No state is kept here between calls, so a later change
 * of regions or images needs a new context.
 */
#include "src/ModelControl/fillReportTableContext.h"

#include <string>
#include <utility>
#include <vector>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SpectraGroup.h"

namespace {

ReportTableContext fillReportTableContextWithoutMzRange(TavriLabModel& model) {
  auto& spectraGroupModel = model.getSpectraGroupModel();
  const auto group = spectraGroupModel.getSpectraGroup();
  // Without a spectra group there is no global mass axis either, and the context gets null for
  // both.
  ReportTableContext context(model.getStorage(), model.getIntervalWidth(), group ? group->getGlobalMassAxis() : nullptr,
                             &model.getViewAttributeSync());
  ReportTableContext::RegionList regions;
  auto& regionModels = model.getRegions();
  for (std::size_t k = 0; k < regionModels.size(); ++k) {
    regions.push_back(regionModels.at(static_cast<int>(k))->getRegion());
  }
  context.setRegions(std::move(regions));
  std::vector<tavri::ms::MzRange::Range> intervals;
  auto& images = spectraGroupModel.getMzImageModels();
  for (std::size_t k = 0; k < images.size(); ++k) {
    // An image of zeros has nothing to report.
    const auto* image = images.at(static_cast<int>(k));
    if (image->hasData()) intervals.push_back(image->getMzRange());
  }
  context.setMzImageIntervals(std::move(intervals));
  context.setNormalization(spectraGroupModel.getNormalization());
  context.setSpectraGroup(group);
  context.setSpectrumSpots(model.getSpectrumSpots());
  context.setDisplayPrecision(model.getDisplayPrecision());
  // With no project open the attribute regions stay unset, while the rest of the context is still
  // filled.
  if (model.getStorage()) context.setAttributeRegions(model.getStorage()->getAttributeRegions());
  return context;
}

}  // namespace

ReportTableContext fillReportTableContext(TavriLabModel& model) {
  auto context = fillReportTableContextWithoutMzRange(model);
  context.setMzRange(model.getMzRangeModel().getMzRange());
  return context;
}

ReportTableContext fillSegmentationReportTableContext(TavriLabModel& model,
                                                      const std::shared_ptr<tavri::ms::Labels>& labels) {
  auto context = fillReportTableContextWithoutMzRange(model);
  context.setLabels(labels);
  const auto storage = model.getStorage();
  // The labels are already set here, so each early return still gives a usable context, only
  // without preselection.
  if (!labels || !storage) return context;
  auto meta = labels->getMetaInformation();
  if (!meta.hasGroup("Output")) return context;
  meta.enterGroup("Output");
  ReportTableContext::RegionList preselected;
  for (const auto& key : meta.getKeys()) {
    // Each value in the group is taken as an object id. The cast gives null both for an id that
    // finds nothing and for an object that is no region.
    auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(storage->getObject(meta.getValue(key)));
    if (region) preselected.push_back(std::move(region));
  }
  context.setPreselectedRegions(std::move(preselected));
  return context;
}
