#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::math::classification {
class IClassifier;
}  // namespace tavri::math::classification

namespace tavri::ms::pipeline {

/// Classifies every spectrum of a sequence: the class index of each and, for LDA and SVM
/// classifiers, the score of every class (one row per class, one column per spectrum).
class ClassificationCore : public PipelineItem {
 public:
  /// Registers the classifier and the spectra, mandatory and unnamed.
  ClassificationCore();

  /// Reports "Running classification" and progress every 16 spectra; pushes the labels, then
  /// the scores (0 x 0 for other classifiers), and reports finished. Stops without output when
  /// asked to stop. A sequence without spectra is the error "There are no spectra to classify".
  void execute(Callback& callback) override;

  InputPort<std::shared_ptr<math::classification::IClassifier>> classifierInput_;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectraInput_;
  OutputPort<std::vector<unsigned long long>> labelsOutput_;
  OutputPort<boost::numeric::ublas::matrix<double>> scoresOutput_;
};

}  // namespace tavri::ms::pipeline
