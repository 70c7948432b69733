/*
 * Saves a trained classifier together with the settings under which its spectra were prepared. The
 * execute method takes the interval mode and the normalization from the component analysis, not
 * from inputs of their own, and picks the LDA or SVM branch by the dynamic type of the model. Both
 * branches leave the new object in one variable, which then gets the target value as text. The
 * pushes come last, so receivers see the object with its meta value already set.
 */
#include "tavri/ms/pipeline/ModelWriter.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/math/classification/AbstractClassificationModel.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/scaling/IScaling.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SvmModel.h"

namespace tavri::ms::pipeline {

namespace {

std::vector<double> modelWriterToStd(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

std::string modelWriterNumberText(double value, bool fixed, int precision) {
  std::ostringstream text;
  // The global locale could bring a decimal comma or digit grouping into the text, which
  // ModelReader would not read back as the same number.
  text.imbue(std::locale::classic());
  if (fixed) text << std::fixed;
  // The precision counts decimals when fixed is set and significant digits otherwise.
  text << std::setprecision(precision) << value;
  return text.str();
}

// Six decimals where they read back as the same double, else 17 significant digits.
std::string modelWriterTargetText(double value) {
  // For example 0.5 becomes "0.500000" and reads back equal, so that text is kept. One third
  // becomes "0.333333", reads back different and is written again as "0.33333333333333331".
  const std::string sixDecimals = modelWriterNumberText(value, true, 6);
  std::istringstream back(sixDecimals);
  back.imbue(std::locale::classic());
  double read = 0.0;
  back >> read;
  if (!back.fail() && read == value) return sixDecimals;
  return modelWriterNumberText(value, false, 17);
}

}  // namespace

ModelWriter::ModelWriter() {
  registerInput(saveNameInput_, 1, "save name");
  registerInput(modelInput_, 1, "model");
  registerInput(scalingInput_, 1, "scaling");
  registerInput(intervalsInput_, 1, "mzrange");
  registerInput(componentAnalysisInput_, 1, "component analysis");
  registerInput(storageInput_, 1, "Storage to store the results");
  // The one optional input, so execute must ask hasValue before reading it; an empty port gives a
  // null pointer.
  registerInput(projectionInput_, 0, "");
}

void ModelWriter::execute(Callback& callback) {
  callback.status(0, 0, "Storing Model");
  const std::string& saveName = *saveNameInput_.get();
  const auto& model = *modelInput_.get();
  const auto& scaling = *scalingInput_.get();
  const MzRange::Range& intervals = *intervalsInput_.get();
  const auto& componentAnalysis = *componentAnalysisInput_.get();
  IStorage& storage = **storageInput_.get();

  const std::int32_t mode = componentAnalysis->getIntervalProcessingMode();
  const std::shared_ptr<Normalization> normalization = componentAnalysis->getNormalization();
  // A null scaling is allowed and is stored as two empty vectors.
  const std::vector<double> offset = scaling ? modelWriterToStd(scaling->getOffset()) : std::vector<double>();
  const std::vector<double> quotient = scaling ? modelWriterToStd(scaling->getQuotient()) : std::vector<double>();
  const ObjectName name(saveName + "-Model");

  std::shared_ptr<StorageObject> stored;
  if (const auto* lda = dynamic_cast<const math::classification::LDAModel*>(model.get())) {
    callback.status(0, 0, "Storing LDA Model");
    const std::shared_ptr<ms::ComponentAnalysis> projection =
        projectionInput_.hasValue() ? *projectionInput_.get() : std::shared_ptr<ms::ComponentAnalysis>();
    // Stored transposed: base vectors held as a 200 x 3 matrix are saved as 3 x 200.
    const StorageMatrix coefficients = boost::numeric::ublas::trans(componentAnalysis->getBaseVectors());
    stored = storage.addLdaModel(name, modelWriterToStd(lda->getConstants()), coefficients,
                                 componentAnalysis->getCoefficients(), offset, quotient, intervals, mode, normalization,
                                 projection);
  } else if (const auto* svm = dynamic_cast<const math::classification::SvmModel*>(model.get())) {
    callback.status(0, 0, "Storing SVM Model");
    const StorageMatrix weights = boost::numeric::ublas::trans(componentAnalysis->getBaseVectors());
    const std::shared_ptr<SvmModel> svmObject =
        storage.addSvmModel(name, svm->getGroups(), weights, componentAnalysis->getCoefficients(), offset, quotient,
                            intervals, mode, normalization);
    // The parent has to be stored first because each child is added to it. The children all carry
    // its name, so the group number is what tells them apart, and ModelReader sorts by it.
    for (const auto& binary : svm->getBinaryModels()) {
      storage.addBinarySvmModel(*svmObject, name, modelWriterToStd(binary.getAlphas()), binary.getBasisVectors(),
                                binary.getBeta(), binary.getGamma(), binary.getGroup());
    }
    stored = svmObject;
  } else {
    callback.error("Unsupported Model");
    // Leaves before the pushes and before finished is reported; there is no stored object to tag
    // here.
    return;
  }

  // Without a normalization no target is written, and ModelReader then falls back to 1.
  if (normalization) {
    MetaInformation target;
    target.setValue("TargetNormValue", modelWriterTargetText(normalization->getTargetValue()));
    stored->setMetaInformation(target);
  }
  modelObjectOutput_.push(stored);
  createdObjectsOutput_.push(std::vector<std::shared_ptr<StorageObject>>{stored});
  callback.finished();
}

}  // namespace tavri::ms::pipeline
