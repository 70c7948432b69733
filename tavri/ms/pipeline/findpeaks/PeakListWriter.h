#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms {
class IStorage;
class PeakList;
class SpectraGroup;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline::findpeaks {

/// Stores picked bin indices as a peak list on the project's mass axis.
class PeakListWriter : public PipelineItem {
public:
  /// Registers "Peaks", "MetaInformation", "SpectraGroup", "SaveName" and "Storage to store
  /// the results", all mandatory.
  PeakListWriter();

  /// Reports "Storing results", stores the peak list (named by the save name, with the meta
  /// information), pushes it, then a list holding only it, and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::set<std::uint64_t>> peaksInput_;
  InputPort<MetaInformation> metaInformationInput_;
  InputPort<std::shared_ptr<SpectraGroup>> spectraGroupInput_;
  InputPort<std::string> saveNameInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  OutputPort<std::shared_ptr<PeakList>> peakListOutput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
