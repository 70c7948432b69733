/*
 * Turns the outcome of a classification into stored objects. The labels are stored in every run;
 * the feature axis and a component analysis follow only when the classifier turns out to be an LDA
 * or SVM one, since only these two supply projection vectors here. One meta information block,
 * built first from the region ids, is shared by labels and analysis. Everything is added to the
 * storage before the single flush.
 */
#include "tavri/ms/pipeline/ClassifierWriter.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cstdint>

#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"

namespace tavri::ms::pipeline {

namespace {

// The classifier side works with uBLAS vectors while the storage calls are given standard ones;
// this copies element by element, and an empty vector stays empty.
std::vector<double> classifierWriterToStd(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

}  // namespace

ClassifierWriter::ClassifierWriter() {
  registerInput(classifierInput_, 1, "");
  registerInput(saveNameInput_, 1, "");
  registerInput(spotsInput_, 1, "");
  registerInput(labelsInput_, 1, "");
  registerInput(massPositionsInput_, 1, "");
  registerInput(scoresInput_, 1, "");
  registerInput(storageInput_, 1, "");
  registerInput(regionsInput_, 1, "");
  registerInput(normalizationInput_, 1, "Normalization");
  registerInput(intervalProcessingModeInput_, 1, "Interval processing mode");
}

void ClassifierWriter::execute(Callback& callback) {
  callback.status(0, 0, "Storing Labels");
  // These references point at values held by the ports, so no input may be taken or reset before
  // its last use below.
  const std::shared_ptr<math::classification::IClassifier>& classifier = *classifierInput_.get();
  const std::string& saveName = *saveNameInput_.get();
  const SpotList& spots = *spotsInput_.get();
  const std::vector<unsigned long long>& labels = *labelsInput_.get();
  IStorage& storage = **storageInput_.get();
  const std::shared_ptr<Normalization>& normalization = *normalizationInput_.get();
  const auto mode = static_cast<std::int32_t>(*intervalProcessingModeInput_.get());
  // The intervals are not a registered input, so the item can run without them; hasValue must be
  // tested before the value is dereferenced.
  const MzRange::Range intervals = intervalsInput_.hasValue() ? *intervalsInput_.get() : MzRange::Range();

  MetaInformation output;
  output.enterGroup("Output");
  const auto& regions = *regionsInput_.get();
  // The key is the position in the list, not the id, so list order is kept and a region given
  // twice keeps two entries: ids A, B, A become 0 = A, 1 = B, 2 = A.
  for (std::size_t i = 0; i < regions.size(); ++i) output[std::to_string(i)] = regions[i]->getId();
  output.leaveGroup();

  // unsigned long long and std::uint64_t may be different types of the same width, depending on
  // the platform, so the label vector is rebuilt from its range instead of being passed on.
  const std::shared_ptr<Labels> labelsObject = storage.addLabels(
      ObjectName(saveName + "-Labels"), std::vector<std::uint64_t>(labels.begin(), labels.end()), spots.toVector());
  labelsObject->setMetaInformation(output);
  std::vector<std::shared_ptr<StorageObject>> created{labelsObject};

  // Both casts give null for another kind of classifier, and also for a null pointer, so the
  // branch below may dereference the classifier without a further test.
  const auto* lda = dynamic_cast<const math::classification::LDAClassifier*>(classifier.get());
  const auto* svm = dynamic_cast<const math::classification::SvmClassifier*>(classifier.get());
  if (lda != nullptr || svm != nullptr) {
    const std::shared_ptr<SamplePositions> positions = storage.addSamplePositions(
        ObjectName("SamplePositions of " + saveName), classifierWriterToStd(*massPositionsInput_.get()));
    const std::shared_ptr<math::scaling::IScaling>& scaling = classifier->getScaling();
    // A classifier without scaling is stored with empty offset and quotient vectors.
    const std::vector<double> offset = scaling ? classifierWriterToStd(scaling->getOffset()) : std::vector<double>();
    const std::vector<double> quotient =
        scaling ? classifierWriterToStd(scaling->getQuotient()) : std::vector<double>();
    const ObjectName name(saveName + "-Component Analysis");
    // The ms:: qualifier tells the stored object apart from the pipeline class of the same name in
    // this namespace.
    std::shared_ptr<ms::ComponentAnalysis> analysis;
    if (lda != nullptr) {
      analysis = storage.addLdaComponentAnalysis(*positions, name, lda->getCoefficients(), *scoresInput_.get(),
                                                 intervals, offset, quotient, spots.toVector(), normalization, mode, 0);
    } else {
      analysis = storage.addSvmComponentAnalysis(*positions, name, svm->getWeights(), *scoresInput_.get(), intervals,
                                                 offset, quotient, spots.toVector(), normalization, mode, 0);
    }
    analysis->setMetaInformation(output);
    // The list holds the labels first and then the analysis; the sample positions are stored but
    // not listed.
    created.push_back(analysis);
    componentAnalysisOutput_.push(analysis);
  }
  storage.flush();
  labelsObjectOutput_.push(labelsObject);
  createdObjectsOutput_.push(created);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
