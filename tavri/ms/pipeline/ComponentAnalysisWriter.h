#pragma once

#include <boost/numeric/interval.hpp>   // for the intervals
#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"

namespace tavri::math::componentanalysis {
class IMatrixFactorization;
}  // namespace tavri::math::componentanalysis

namespace tavri::math::scaling {
class IScaling;
}  // namespace tavri::math::scaling

namespace tavri::ms {
class AbstractRegion;
class IStorage;
class Normalization;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Stores a factorised component analysis as a PCA, PLSA or NMF object of the project, with
/// its own mass axis of the features' m/z values.
class ComponentAnalysisWriter : public PipelineItem {
public:
  /// Registers every input, all mandatory: "ComponentAnalysis", "Scaling", "Storage",
  /// "SamplePositions", "SaveName", "SpotList", "RegionList", "MzRange", "Meta information",
  /// "Normalization", "Interval processing mode" and "SmoothingStrength".
  ComponentAnalysisWriter();

  /// Reports "Writing component analysis". The stored kind follows the factorisation: Pca a
  /// PCA (with its latent values and means), Plsa and AicPlsa a PLSA, NMF and NMFKL an NMF;
  /// loadings are stored with one row per feature, scores with one column per spot. Scores of
  /// the regions' mean spectra (one column per region) are spread to the spots: each spot
  /// takes the column of the first region of the list that holds it, a spot in none zeros.
  /// Stores "SamplePositions of " + save name, then the analysis named by the save name with
  /// the meta information, flushes, pushes the list holding the analysis and reports finished.
  /// Nothing is stored when the kind is unknown ("Unknown component analysis used, no matching
  /// storage object found") or the scores fit neither the spots nor the regions; the list
  /// pushed is then empty. A blank save name throws "Invalid name" before anything is stored;
  /// when storing the analysis throws, its mass axis is removed again.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<math::componentanalysis::IMatrixFactorization>> factorizationInput_;
  InputPort<std::shared_ptr<math::scaling::IScaling>> scalingInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  InputPort<boost::numeric::ublas::vector<double>> samplePositionsInput_;
  InputPort<std::string> saveNameInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;
  InputPort<std::vector<boost::numeric::interval<double>>> intervalsInput_;
  InputPort<MetaInformation> metaInformationInput_;
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  InputPort<IntervalProcessingMode> intervalProcessingModeInput_;
  InputPort<SmoothingStrength> smoothingStrengthInput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
};

}  // namespace tavri::ms::pipeline
