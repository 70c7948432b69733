/*
 * Turns a stored LDA or SVM model back into a working classifier and publishes the settings for
 * preparing spectra beside it. The execute method reads the target value first, as both kinds of
 * model need it, then picks a branch by the dynamic type of the object. Each branch converts the
 * stored vectors to uBLAS ones, builds the model together with its scaling and pushes the
 * classifier before the intervals, mode and normalization.
 */
#include "tavri/ms/pipeline/ModelReader.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "tavri/math/classification/BinarySvmModel.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/SvmModel.h"

namespace tavri::ms::pipeline {

namespace {

boost::numeric::ublas::vector<double> modelReaderToUblas(const std::vector<double>& values) {
  boost::numeric::ublas::vector<double> out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// As std::stod reads it, but in the classic locale: leading blanks skipped, the longest number
// at the start taken.
double modelReaderParseTarget(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  while (first != last && std::isspace(static_cast<unsigned char>(*first)) != 0) ++first;
  // std::from_chars accepts no leading plus, so one is skipped here. If another sign follows, the
  // plus stays and the text is rejected: "+5" gives 5, but "+-5" is invalid and not read as -5. A
  // lone "+" is invalid too.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(first, last, value);
  // std::from_chars reports failure by code and leaves the value untouched; without these checks
  // bad text would pass as a target of 0.
  if (read.ec == std::errc::invalid_argument) throw std::invalid_argument("invalid stod argument");
  if (read.ec == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
  return value;
}

std::shared_ptr<math::scaling::IScaling> modelReaderScaling(const std::vector<double>& offset,
                                                            const std::vector<double>& quotient) {
  // ModelWriter stores both vectors empty for a model without scaling; they are handed on here as
  // they are, with no check.
  return std::make_shared<math::scaling::AbstractScaling>(modelReaderToUblas(offset), modelReaderToUblas(quotient));
}

// Any number other than 0 and 1 matches neither line, so receivers get no mode from this run.
void modelReaderPushMode(OutputPort<IntervalProcessingMode>& output, std::int32_t mode) {
  if (mode == 0) output.push(IntervalProcessingMode::MAXIMUM);
  if (mode == 1) output.push(IntervalProcessingMode::MEAN);
}

}  // namespace

ModelReader::ModelReader() { registerInput(modelObjectInput_, 1, ""); }

void ModelReader::execute(Callback& callback) {
  callback.status(0, 0, "Reading model");
  // The port must hold a value, but that value is a pointer and may be null. Both casts below then
  // give null, and the run ends in the unsupported branch.
  const std::shared_ptr<StorageObject>& object = *modelObjectInput_.get();
  double target = 1.0;
  // Read before the first push, so text that makes the parser throw leaves the outputs untouched.
  if (object && object->hasMetaValue("TargetNormValue")) {
    target = modelReaderParseTarget(object->getMetaValue("TargetNormValue"));
  }

  if (const auto lda = std::dynamic_pointer_cast<LdaModel>(object)) {
    callback.status(0, 0, "Identified LDA Model");
    const std::shared_ptr<ms::ComponentAnalysis> projection = lda->getComponentAnalysis();
    // Pushed even when null, so that receivers learn that this model has no projection.
    projectionOutput_.push(projection);
    const math::classification::LDAModel model(modelReaderToUblas(lda->getCoefficients()), lda->getGroupMeans(),
                                               modelReaderScaling(lda->getScalingOffset(), lda->getScalingQuotient()));
    classifierOutput_.push(std::make_shared<math::classification::LDAClassifier>(model));
    intervalsOutput_.push(lda->getRanges());
    modelReaderPushMode(intervalProcessingModeOutput_, lda->getIntervalProcessingMode());
    normalizationOutput_.push(lda->getNormalization());
    targetNormalizationOutput_.push(target);
    if (projection) {
      // Only the exact type text "PCA" selects SCALED; a projection of another type gives
      // UNSCALED.
      projectionModeOutput_.push(projection->getType() == "PCA" ? ProjectionSpectraIteratorProxy::Mode::SCALED
                                                                : ProjectionSpectraIteratorProxy::Mode::UNSCALED);
      callback.status(0, 0, "Model has PCA projection");
    } else {
      projectionModeOutput_.push(ProjectionSpectraIteratorProxy::Mode::NONE);
      callback.status(0, 0, "Model has no projection");
    }
  } else if (const auto svm = std::dynamic_pointer_cast<SvmModel>(object)) {
    callback.status(0, 0, "Identified SVM Model");
    // The project lists the children by id, not in the order they were stored; a model keeps
    // its binary models in ascending group order, as training made them.
    std::vector<std::shared_ptr<BinarySvmModel>> stored = svm->getBinarySvmModels();
    // Stored groups 3, 1, 2 come out as 1, 2, 3. Being stable, the sort leaves models of equal
    // group in the order the project listed them.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto& a, const auto& b) { return a->getGroup() < b->getGroup(); });
    // Two classes share this name: the unqualified one is the stored object, the one in
    // math::classification is what the classifier calculates with.
    std::vector<math::classification::BinarySvmModel> binaryModels;
    for (const auto& binary : stored) {
      binaryModels.emplace_back(modelReaderToUblas(binary->getAlphas()), binary->getBaseVectors(), binary->getBeta(),
                                binary->getGamma(), binary->getGroup());
    }
    const math::classification::SvmModel model(svm->getGroups(), binaryModels,
                                               modelReaderScaling(svm->getScalingOffset(), svm->getScalingQuotient()));
    classifierOutput_.push(std::make_shared<math::classification::SvmClassifier>(model));
    intervalsOutput_.push(svm->getRanges());
    modelReaderPushMode(intervalProcessingModeOutput_, svm->getIntervalProcessingMode());
    normalizationOutput_.push(svm->getNormalization());
    targetNormalizationOutput_.push(target);
    // On this branch only the mode says that there is no projection; nothing is pushed to the
    // projection output itself.
    projectionModeOutput_.push(ProjectionSpectraIteratorProxy::Mode::NONE);
    callback.status(0, 0, "Model has no projection");
  } else {
    callback.error("Unsupported Model");
  }
  callback.finished();
}

}  // namespace tavri::ms::pipeline
