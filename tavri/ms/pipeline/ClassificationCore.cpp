#include "tavri/ms/pipeline/ClassificationCore.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/SvmClassifier.h"

namespace tavri::ms::pipeline {

ClassificationCore::ClassificationCore() {
  registerInput(classifierInput_, 1, "");
  registerInput(spectraInput_, 1, "");
}

void ClassificationCore::execute(Callback& callback) {
  callback.status(0, 0, "Running classification");
  const math::classification::IClassifier& classifier = **classifierInput_.get();
  const std::unique_ptr<AbstractSpectraIterator> spectra = (*spectraInput_.get())->clone();
  const std::size_t n = spectra->count();
  // There is no first spectrum to classify, and no scores to give.
  if (n == 0) {
    callback.error("There are no spectra to classify");
    return;
  }
  const auto* lda = dynamic_cast<const math::classification::LDAClassifier*>(&classifier);
  const auto* svm = dynamic_cast<const math::classification::SvmClassifier*>(&classifier);
  boost::numeric::ublas::matrix<double> scores;
  if (lda != nullptr) scores.resize(lda->getNumberOfGroups(), n, false);
  if (svm != nullptr) scores.resize(svm->getNumberOfGroups(), n, false);
  std::vector<unsigned long long> labels(n);

  for (std::size_t i = 0;; ++i) {
    const boost::numeric::ublas::vector<double>& spectrum = spectra->currentSpectrum();
    labels[i] = classifier.classify(spectrum);
    if (lda != nullptr) {
      boost::numeric::ublas::column(scores, i) = lda->getScores(spectrum);
    } else if (svm != nullptr) {
      const std::vector<double> values = svm->getScores(spectrum);
      for (std::size_t k = 0; k < values.size() && k < scores.size1(); ++k) scores(k, i) = values[k];
    }
    if (i % 16 == 0 && callback.progress(static_cast<double>(i) * 100.0 / static_cast<double>(n))) return;
    if (!spectra->next() || i + 1 == n) break;
  }
  labelsOutput_.push(labels);
  scoresOutput_.push(scores);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
