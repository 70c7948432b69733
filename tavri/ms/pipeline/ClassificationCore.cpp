#include "tavri/ms/pipeline/ClassificationCore.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/ms/pipeline/ParallelSpectraParts.h"

namespace tavri::ms::pipeline {

namespace {

// Spectra scored together: a matrix product per block instead of allocations and a pass over
// the coefficients per spectrum.
constexpr std::size_t kClassificationCoreBlock = 256;

// Fewer spectra than this are not worth a thread of their own.
constexpr std::size_t kClassificationCoreSpectraPerThread = 1024;

// The LDA labels and scores of the spectra [first, end) from `spectra`, which stands at `first`,
// as the one-by-one classification gives them. `report(i)` follows the copy of spectrum i;
// false when it asked to stop.
template <typename Report>
bool classificationCoreLda(const math::classification::LDAClassifier& lda, AbstractSpectraIterator& spectra,
                           std::size_t first, std::size_t end, std::vector<unsigned long long>& labels,
                           boost::numeric::ublas::matrix<double>& scores, const Report& report) {
  const std::size_t features = lda.getNumberOfFeatures();
  math::SampleMatrix block;
  bool more = true;
  for (std::size_t blockFirst = first; more && blockFirst < end; blockFirst += kClassificationCoreBlock) {
    const std::size_t width = std::min(kClassificationCoreBlock, end - blockFirst);
    if (block.size2() != width) block.resize(features, width, false);
    std::size_t filled = 0;
    while (filled < width) {
      const std::size_t i = blockFirst + filled;
      // The classifier's own error for a spectrum of another length.
      if (spectra.writeCurrentSpectrum(block.data().begin() + filled * features, features) != features) {
        throw std::invalid_argument("Number of features does not match the model");
      }
      ++filled;
      if (!report(i)) return false;
      if (!spectra.next() || i + 1 == end) {
        more = false;
        break;
      }
    }
    if (filled < width) block.resize(features, filled, true);
    const boost::numeric::ublas::matrix<double> blockScores = lda.getScores(block);
    for (std::size_t j = 0; j < filled; ++j) {
      labels[blockFirst + j] = math::classification::LDAClassifier::bestGroup(blockScores, j);
      for (std::size_t k = 0; k < scores.size1(); ++k) scores(k, blockFirst + j) = blockScores(k, j);
    }
  }
  return true;
}

// Every spectrum's LDA labels and scores, in parts on threads of their own where the sequence
// is long enough; false when a progress report asked to stop.
bool classificationCoreLdaAll(const math::classification::LDAClassifier& lda, AbstractSpectraIterator& spectra,
                              std::vector<unsigned long long>& labels, boost::numeric::ublas::matrix<double>& scores,
                              Callback& callback) {
  const std::size_t n = labels.size();
  ParallelSpectraParts parts(spectra, n, kClassificationCoreSpectraPerThread);
  if (parts.empty()) {
    return classificationCoreLda(lda, spectra, 0, n, labels, scores, [&](std::size_t i) {
      return !(i % 16 == 0 && callback.progress(static_cast<double>(i) * 100.0 / static_cast<double>(n)));
    });
  }
  // Each part writes only its own labels and columns of scores.
  return parts.run(
      [&](AbstractSpectraIterator& part, std::size_t first, std::size_t end, ParallelSpectraParts::Progress& progress) {
        std::size_t pending = 0;
        classificationCoreLda(lda, part, first, end, labels, scores, [&](std::size_t i) {
          return !(++pending == 16 || i + 1 == end) || progress.add(std::exchange(pending, 0));
        });
      },
      callback);
}

}  // namespace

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

  if (lda != nullptr) {
    if (!classificationCoreLdaAll(*lda, *spectra, labels, scores, callback)) return;
  } else {
    for (std::size_t i = 0;; ++i) {
      const boost::numeric::ublas::vector<double>& spectrum = spectra->currentSpectrum();
      labels[i] = classifier.classify(spectrum);
      if (svm != nullptr) {
        const std::vector<double> values = svm->getScores(spectrum);
        for (std::size_t k = 0; k < values.size() && k < scores.size1(); ++k) scores(k, i) = values[k];
      }
      if (i % 16 == 0 && callback.progress(static_cast<double>(i) * 100.0 / static_cast<double>(n))) return;
      if (!spectra->next() || i + 1 == n) break;
    }
  }
  labelsOutput_.push(labels);
  scoresOutput_.push(scores);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
