#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::math::clustering {
class IClustering;
class IHierarchicalClustering;
class IPartitionalClustering;
}  // namespace tavri::math::clustering

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Clusters the spots of regions by their intensities in m/z intervals and stores the
/// segmentation map as labels named after the tool. Data source 0 clusters the spectra of all
/// spots (optionally smoothed, loadSpotGraph); 1 and 2 cluster one stored mean (1) or skyline
/// (2) spectrum per region, computed and stored first when missing, and give every spot its
/// region's class; those regions must not share spots.
///
/// A hierarchical clustering stores interactive labels over its merge list (data source 0) or
/// labels with the merge list, each region a class of its own (1, 2); a partitional one plain
/// labels. The hierarchical clustering's merge list is taken over: it is empty after the run.
class ToolSegmentation : public ITool {
public:
  static constexpr std::int32_t kSpectraOfSpots = 0;
  static constexpr std::int32_t kMeanSpectra = 1;
  static constexpr std::int32_t kSkylineSpectra = 2;

  ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                   std::shared_ptr<Normalization> normalization, std::vector<std::shared_ptr<AbstractRegion>> regions,
                   MzRange::Range intervals, std::string name,
                   std::shared_ptr<math::clustering::IHierarchicalClustering> clustering,
                   pipeline::IntervalProcessingMode intervalProcessingMode, std::int32_t dataSource,
                   pipeline::SmoothingStrength smoothingStrength);
  ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                   std::shared_ptr<Normalization> normalization, std::vector<std::shared_ptr<AbstractRegion>> regions,
                   MzRange::Range intervals, std::string name,
                   std::shared_ptr<math::clustering::IPartitionalClustering> clustering,
                   pipeline::IntervalProcessingMode intervalProcessingMode, std::int32_t dataSource,
                   pipeline::SmoothingStrength smoothingStrength);
  ~ToolSegmentation() override;

  /// Steps 0 to 11: "Collecting information", the loader's steps as 1 to 9 (data source 0) or
  /// "Loading spectra" as 9, "Clustering", "Storing result". Fails with "MeanSpectra are not
  /// from disjoint Regions", "Mean spectrum for region <name> cannot be calculated", "Invalid
  /// data source <n>" or the loader's errors.
  bool run(Callback& callback) override;

  /// The stored labels after a successful run, empty before.
  const std::shared_ptr<StorageObject>& getResult() const { return result_; }

private:
  ToolSegmentation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                   std::shared_ptr<Normalization> normalization, std::vector<std::shared_ptr<AbstractRegion>> regions,
                   MzRange::Range intervals, std::string name, std::shared_ptr<math::clustering::IClustering> clustering,
                   bool hierarchical, pipeline::IntervalProcessingMode intervalProcessingMode, std::int32_t dataSource,
                   pipeline::SmoothingStrength smoothingStrength);

  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
  MzRange::Range intervals_;
  std::shared_ptr<math::clustering::IClustering> clustering_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  std::int32_t dataSource_;
  pipeline::SmoothingStrength smoothingStrength_;
  bool hierarchical_;
  std::shared_ptr<StorageObject> result_;
};

}  // namespace tavri::ms::tools
