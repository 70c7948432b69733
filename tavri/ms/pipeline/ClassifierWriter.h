#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names vector and matrix; their users include the uBLAS headers

#include <memory>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::classification {
class IClassifier;
}  // namespace tavri::math::classification

namespace tavri::ms {
class AbstractRegion;
class ComponentAnalysis;
class IStorage;
class Labels;
class Normalization;
class StorageObject;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// Stores what a classification found: the labels of the spots (save name + "-Labels") and, for
/// LDA and SVM classifiers, the mass axis of the features ("SamplePositions of " + save name)
/// and a component analysis of the classifier's projection vectors and the scores (save name
/// + "-Component Analysis"). Labels and analysis carry the ids of the regions under "Output/i".
class ClassifierWriter : public PipelineItem {
 public:
  /// Registers every input but the intervals, mandatory; the normalization (a null one: none)
  /// as "Normalization", the mode as "Interval processing mode", the others unnamed. The
  /// intervals are not waited for and not reset: they come from the source that also feeds the
  /// mass positions; missing, they count as none.
  ClassifierWriter();

  /// Reports "Storing Labels"; stores the objects, flushes the project, pushes the component
  /// analysis (LDA and SVM only), the labels and the created objects, and reports finished.
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<math::classification::IClassifier>> classifierInput_;
  InputPort<std::string> saveNameInput_;
  InputPort<SpotList> spotsInput_;
  InputPort<std::vector<unsigned long long>> labelsInput_;
  InputPort<boost::numeric::ublas::vector<double>> massPositionsInput_;
  InputPort<boost::numeric::ublas::matrix<double>> scoresInput_;
  InputPort<MzRange::Range> intervalsInput_;
  InputPort<std::shared_ptr<IStorage>> storageInput_;
  InputPort<std::vector<std::shared_ptr<AbstractRegion>>> regionsInput_;
  InputPort<std::shared_ptr<Normalization>> normalizationInput_;
  InputPort<IntervalProcessingMode> intervalProcessingModeInput_;
  OutputPort<std::shared_ptr<ms::ComponentAnalysis>> componentAnalysisOutput_;
  OutputPort<std::shared_ptr<Labels>> labelsObjectOutput_;
  OutputPort<std::vector<std::shared_ptr<StorageObject>>> createdObjectsOutput_;
};

}  // namespace tavri::ms::pipeline
