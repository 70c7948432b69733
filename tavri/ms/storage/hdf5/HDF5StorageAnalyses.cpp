#include <boost/numeric/interval.hpp>
#include <string>
#include <vector>

#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"

// Component analyses and classification models.

namespace tavri::ms::storage::hdf5 {

namespace {

// Measured values (base vectors, scores, scalings) are kept as 32-bit floats.
void analysesWriteFloats(HDF5File& file, const Hdf5Path& path, const std::vector<double>& values) {
  file.writeVector(path, values, HDF5File::FloatStorage::Float);
}

void analysesWriteFloats(HDF5File& file, const Hdf5Path& path, const StorageMatrix& matrix) {
  file.writeMatrix(path, matrix, HDF5File::FloatStorage::Float);
}

void analysesWriteScaling(HDF5File& file, const Hdf5Path& path, const std::vector<double>& offset,
                          const std::vector<double>& quotient) {
  if (!offset.empty()) analysesWriteFloats(file, path.append(kScalingOffset), offset);
  if (!quotient.empty()) analysesWriteFloats(file, path.append(kScalingQuotient), quotient);
}

void analysesWriteNormalization(HDF5File& file, const Hdf5Path& path,
                                const std::shared_ptr<Normalization>& normalization) {
  if (normalization) file.setString(path.append(kNormalizationId), normalization->getId());
}

// Written only when the matrix has rows and columns.
void analysesWriteMatrixIfAny(HDF5File& file, const Hdf5Path& path, const StorageMatrix& matrix) {
  if (matrix.size1() > 0 && matrix.size2() > 0) analysesWriteFloats(file, path, matrix);
}

}  // namespace

std::shared_ptr<Normalization> HDF5Storage::readNormalization(const Hdf5Path& path) {
  const std::string id = readStringIfPresent(*file_, path.append(kNormalizationId));
  if (id.empty()) return nullptr;
  return std::dynamic_pointer_cast<Normalization>(doGetObject(id));
}

Hdf5Path HDF5Storage::addComponentAnalysis(const std::string& typeName, const SamplePositions& samplePositions,
                                           const std::string& name, const StorageMatrix& baseVectors,
                                           const StorageMatrix& coefficients, const MzRange::Range& intervals,
                                           const std::vector<double>* latent, const std::vector<double>* means,
                                           const std::vector<double>& scalingOffset,
                                           const std::vector<double>& scalingQuotient,
                                           const std::vector<std::uint64_t>& spots,
                                           const std::shared_ptr<Normalization>& normalization,
                                           std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  const Hdf5Path path = createObjectGroup(root_.append(kComponentAnalyses), name, typeName, true);
  writeObjectMembers(path, [&] {
    file_->setString(path.append(kSamplePositionsId), samplePositions.getId());
    analysesWriteFloats(*file_, path.append(kBASEVECTORS), baseVectors);
    analysesWriteFloats(*file_, path.append(kCOEFFICIENTS), coefficients);
    if (latent != nullptr && !latent->empty()) analysesWriteFloats(*file_, path.append(kLatent), *latent);
    if (means != nullptr && !means->empty()) analysesWriteFloats(*file_, path.append(kMeans), *means);
    analysesWriteScaling(*file_, path, scalingOffset, scalingQuotient);
    analysesWriteNormalization(*file_, path, normalization);
    file_->writeValue(path.append(kIntervalProcessingMode), intervalProcessingMode);
    file_->writeValue(path.append(kSmoothingStrength), smoothingStrength);
    if (!intervals.empty()) writeIntervals(*file_, path.append(kRange), intervals);
    file_->writeVector(path.append(kSpotList), spots);
  });
  return path;
}

std::vector<std::shared_ptr<ComponentAnalysis>> HDF5Storage::doGetComponentAnalyses() {
  return castObjects<ComponentAnalysis>(
      getObjectsOfTypes(root_.append(kComponentAnalyses), {kPca, kPlsa, kNmf, kLda, kSvm}));
}

std::shared_ptr<PCA> HDF5Storage::doAddPca(const SamplePositions& samplePositions, const std::string& name,
                                           const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                           const MzRange::Range& intervals, const std::vector<double>& latent,
                                           const std::vector<double>& means, const std::vector<double>& scalingOffset,
                                           const std::vector<double>& scalingQuotient,
                                           const std::vector<std::uint64_t>& spots,
                                           const std::shared_ptr<Normalization>& normalization,
                                           std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  const Hdf5Path path = addComponentAnalysis(kPca, samplePositions, name, baseVectors, coefficients, intervals, &latent,
                                             &means, scalingOffset, scalingQuotient, spots, normalization,
                                             intervalProcessingMode, smoothingStrength);
  return std::dynamic_pointer_cast<PCA>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<PLSA> HDF5Storage::doAddPlsa(const SamplePositions& samplePositions, const std::string& name,
                                             const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                             const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                             const std::vector<double>& scalingQuotient,
                                             const std::vector<std::uint64_t>& spots,
                                             const std::shared_ptr<Normalization>& normalization,
                                             std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  const Hdf5Path path = addComponentAnalysis(kPlsa, samplePositions, name, baseVectors, coefficients, intervals,
                                             nullptr, nullptr, scalingOffset, scalingQuotient, spots, normalization,
                                             intervalProcessingMode, smoothingStrength);
  return std::dynamic_pointer_cast<PLSA>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<NMF> HDF5Storage::doAddNmf(const SamplePositions& samplePositions, const std::string& name,
                                           const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                           const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                           const std::vector<double>& scalingQuotient,
                                           const std::vector<std::uint64_t>& spots,
                                           const std::shared_ptr<Normalization>& normalization,
                                           std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  const Hdf5Path path = addComponentAnalysis(kNmf, samplePositions, name, baseVectors, coefficients, intervals, nullptr,
                                             nullptr, scalingOffset, scalingQuotient, spots, normalization,
                                             intervalProcessingMode, smoothingStrength);
  return std::dynamic_pointer_cast<NMF>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<LDAComponentAnalysis> HDF5Storage::doAddLdaComponentAnalysis(
    const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
    const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
    const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
    const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
    std::int32_t smoothingStrength) {
  const Hdf5Path path = addComponentAnalysis(kLda, samplePositions, name, baseVectors, coefficients, intervals, nullptr,
                                             nullptr, scalingOffset, scalingQuotient, spots, normalization,
                                             intervalProcessingMode, smoothingStrength);
  return std::dynamic_pointer_cast<LDAComponentAnalysis>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<SVMComponentAnalysis> HDF5Storage::doAddSvmComponentAnalysis(
    const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
    const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
    const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
    const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
    std::int32_t smoothingStrength) {
  const Hdf5Path path = addComponentAnalysis(kSvm, samplePositions, name, baseVectors, coefficients, intervals, nullptr,
                                             nullptr, scalingOffset, scalingQuotient, spots, normalization,
                                             intervalProcessingMode, smoothingStrength);
  return std::dynamic_pointer_cast<SVMComponentAnalysis>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<SamplePositions> HDF5Storage::doGetSamplePositions(const ComponentAnalysis& componentAnalysis) {
  return readSamplePositions(getPath(componentAnalysis));
}

StorageMatrix HDF5Storage::doGetCoefficients(const ComponentAnalysis& componentAnalysis) {
  return readStorageMatrix(*file_, getPath(componentAnalysis).append(kCOEFFICIENTS));
}

StorageMatrix HDF5Storage::doGetBaseVectors(const ComponentAnalysis& componentAnalysis) {
  return readStorageMatrix(*file_, getPath(componentAnalysis).append(kBASEVECTORS));
}

std::vector<double> HDF5Storage::doGetScalingOffset(const ComponentAnalysis& componentAnalysis) {
  return readVectorIfPresent(*file_, getPath(componentAnalysis).append(kScalingOffset));
}

std::vector<double> HDF5Storage::doGetScalingQuotient(const ComponentAnalysis& componentAnalysis) {
  return readVectorIfPresent(*file_, getPath(componentAnalysis).append(kScalingQuotient));
}

MzRange::Range HDF5Storage::doGetRanges(const ComponentAnalysis& componentAnalysis) {
  const Hdf5Path path = getPath(componentAnalysis).append(kRange);
  if (!file_->hasElement(path)) return {};
  return readIntervals(*file_, path);
}

std::shared_ptr<Normalization> HDF5Storage::doGetNormalization(const ComponentAnalysis& componentAnalysis) {
  return readNormalization(getPath(componentAnalysis));
}

std::int32_t HDF5Storage::doGetIntervalProcessingMode(const ComponentAnalysis& componentAnalysis) {
  return readInt32(*file_, getPath(componentAnalysis).append(kIntervalProcessingMode));
}

std::vector<double> HDF5Storage::doGetLatent(const ComponentAnalysis& componentAnalysis) {
  return readVectorIfPresent(*file_, getPath(componentAnalysis).append(kLatent));
}

std::vector<double> HDF5Storage::doGetMeans(const ComponentAnalysis& componentAnalysis) {
  return readVectorIfPresent(*file_, getPath(componentAnalysis).append(kMeans));
}

std::int32_t HDF5Storage::doGetSmoothingStrength(const ComponentAnalysis& componentAnalysis) {
  return readInt32(*file_, getPath(componentAnalysis).append(kSmoothingStrength));
}

std::vector<std::shared_ptr<LdaModel>> HDF5Storage::doGetLdaModels() {
  return castObjects<LdaModel>(getObjectsOfTypes(root_.append(kClassificationModels), {kLdaModel}));
}

std::shared_ptr<LdaModel> HDF5Storage::doAddLdaModel(
    const std::string& name, const std::vector<double>& coefficients, const StorageMatrix& groupMeans,
    const StorageMatrix& scores, const std::vector<double>& scalingOffset, const std::vector<double>& scalingQuotient,
    const MzRange::Range& intervals, std::int32_t intervalProcessingMode,
    const std::shared_ptr<Normalization>& normalization, const std::shared_ptr<ComponentAnalysis>& componentAnalysis) {
  const Hdf5Path path = createObjectGroup(root_.append(kClassificationModels), name, kLdaModel, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kCoefficients), coefficients);
    analysesWriteFloats(*file_, path.append(kGroupMeans), groupMeans);
    analysesWriteNormalization(*file_, path, normalization);
    file_->writeValue(path.append(kIntervalProcessingMode), intervalProcessingMode);
    analysesWriteMatrixIfAny(*file_, path.append(kScores), scores);
    analysesWriteScaling(*file_, path, scalingOffset, scalingQuotient);
    writeIntervals(*file_, path.append(kRange), intervals);
    if (componentAnalysis) {
      // The analysis's group under a second name and a second id, with an object of its own.
      const Hdf5Id linkId = Hdf5Id::generate();
      const Hdf5Path linkPath = path.append(linkId);
      file_->link(getPath(*componentAnalysis), linkPath);
      registerObject(linkPath);
    }
  });
  return std::dynamic_pointer_cast<LdaModel>(doGetObject(path.getLastId().toString()));
}

std::vector<double> HDF5Storage::doGetLdaCoefficients(const LdaModel& model) {
  return readDoubles(*file_, getPath(model).append(kCoefficients));
}

StorageMatrix HDF5Storage::doGetGroupMeans(const LdaModel& model) {
  return readStorageMatrix(*file_, getPath(model).append(kGroupMeans));
}

StorageMatrix HDF5Storage::doGetScores(const LdaModel& model) {
  return readMatrixIfPresent(*file_, getPath(model).append(kScores));
}

std::vector<double> HDF5Storage::doGetScalingOffset(const LdaModel& model) {
  return readVectorIfPresent(*file_, getPath(model).append(kScalingOffset));
}

std::vector<double> HDF5Storage::doGetScalingQuotient(const LdaModel& model) {
  return readVectorIfPresent(*file_, getPath(model).append(kScalingQuotient));
}

MzRange::Range HDF5Storage::doGetRanges(const LdaModel& model) {
  return readIntervals(*file_, getPath(model).append(kRange));
}

std::shared_ptr<Normalization> HDF5Storage::doGetNormalization(const LdaModel& model) {
  return readNormalization(getPath(model));
}

std::int32_t HDF5Storage::doGetIntervalProcessingMode(const LdaModel& model) {
  return readInt32(*file_, getPath(model).append(kIntervalProcessingMode));
}

std::shared_ptr<StorageObject> HDF5Storage::doGetFirstChild(const StorageObject& object) {
  const auto groups = file_->getChildGroups(getPath(object));
  if (groups.empty()) return nullptr;
  return doGetObject(groups.front().toString());
}

std::vector<std::shared_ptr<SvmModel>> HDF5Storage::doGetSvmModels() {
  return castObjects<SvmModel>(getObjectsOfTypes(root_.append(kClassificationModels), {kSvmModel}));
}

std::shared_ptr<SvmModel> HDF5Storage::doAddSvmModel(const std::string& name, const std::vector<std::uint64_t>& groups,
                                                     const StorageMatrix& loadings, const StorageMatrix& scores,
                                                     const std::vector<double>& scalingOffset,
                                                     const std::vector<double>& scalingQuotient,
                                                     const MzRange::Range& intervals,
                                                     std::int32_t intervalProcessingMode,
                                                     const std::shared_ptr<Normalization>& normalization) {
  const Hdf5Path path = createObjectGroup(root_.append(kClassificationModels), name, kSvmModel, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kGroups), groups);
    analysesWriteNormalization(*file_, path, normalization);
    file_->writeValue(path.append(kIntervalProcessingMode), intervalProcessingMode);
    analysesWriteMatrixIfAny(*file_, path.append(kLoadings), loadings);
    analysesWriteMatrixIfAny(*file_, path.append(kScores), scores);
    analysesWriteScaling(*file_, path, scalingOffset, scalingQuotient);
    writeIntervals(*file_, path.append(kRange), intervals);
  });
  return std::dynamic_pointer_cast<SvmModel>(doGetObject(path.getLastId().toString()));
}

std::vector<std::shared_ptr<BinarySvmModel>> HDF5Storage::doGetBinarySvmModels(const SvmModel& model) {
  return castObjects<BinarySvmModel>(getObjectsOfTypes(getPath(model), {kBinarySvmModel}));
}

std::shared_ptr<BinarySvmModel> HDF5Storage::doAddBinarySvmModel(const SvmModel& model, const std::string& name,
                                                                 const std::vector<double>& alphas,
                                                                 const StorageMatrix& baseVectors, double beta,
                                                                 double gamma, std::uint64_t group) {
  const Hdf5Path path = createObjectGroup(getPath(model), name, kBinarySvmModel, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kAlphas), alphas);
    file_->writeMatrix(path.append(kBaseVectors), baseVectors);
    file_->writeValue(path.append(kBeta), beta);
    file_->writeValue(path.append(kGamma), gamma);
    file_->writeValue(path.append(kGroup), group);
  });
  return std::dynamic_pointer_cast<BinarySvmModel>(doGetObject(path.getLastId().toString()));
}

StorageMatrix HDF5Storage::doGetScores(const SvmModel& model) {
  return readMatrixIfPresent(*file_, getPath(model).append(kScores));
}

std::vector<double> HDF5Storage::doGetScalingOffset(const SvmModel& model) {
  return readVectorIfPresent(*file_, getPath(model).append(kScalingOffset));
}

std::vector<double> HDF5Storage::doGetScalingQuotient(const SvmModel& model) {
  return readVectorIfPresent(*file_, getPath(model).append(kScalingQuotient));
}

MzRange::Range HDF5Storage::doGetRanges(const SvmModel& model) {
  return readIntervals(*file_, getPath(model).append(kRange));
}

std::shared_ptr<Normalization> HDF5Storage::doGetNormalization(const SvmModel& model) {
  return readNormalization(getPath(model));
}

std::int32_t HDF5Storage::doGetIntervalProcessingMode(const SvmModel& model) {
  return readInt32(*file_, getPath(model).append(kIntervalProcessingMode));
}

std::vector<std::uint64_t> HDF5Storage::doGetGroups(const SvmModel& model) {
  return readUnsigned(*file_, getPath(model).append(kGroups));
}

StorageMatrix HDF5Storage::doGetLoadings(const SvmModel& model) {
  return readMatrixIfPresent(*file_, getPath(model).append(kLoadings));
}

std::uint64_t HDF5Storage::doGetGroup(const BinarySvmModel& model) {
  return readUnsignedValue(*file_, getPath(model).append(kGroup));
}

std::vector<double> HDF5Storage::doGetAlphas(const BinarySvmModel& model) {
  return readDoubles(*file_, getPath(model).append(kAlphas));
}

StorageMatrix HDF5Storage::doGetSvmBaseVectors(const BinarySvmModel& model) {
  return readStorageMatrix(*file_, getPath(model).append(kBaseVectors));
}

double HDF5Storage::doGetBeta(const BinarySvmModel& model) { return readDouble(*file_, getPath(model).append(kBeta)); }

double HDF5Storage::doGetGamma(const BinarySvmModel& model) {
  return readDouble(*file_, getPath(model).append(kGamma));
}

std::vector<std::shared_ptr<StructuralSvmModel>> HDF5Storage::doGetStructuralSvmModels() {
  return castObjects<StructuralSvmModel>(getObjectsOfTypes(root_.append(kClassificationModels), {kStructuralSvmModel}));
}

std::shared_ptr<StructuralSvmModel> HDF5Storage::doAddStructuralSvmModel(const std::string& name,
                                                                         const std::vector<double>& weights,
                                                                         const std::vector<double>& parameter,
                                                                         const MzRange::Range& intervals) {
  const Hdf5Path path = createObjectGroup(root_.append(kClassificationModels), name, kStructuralSvmModel, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kWeights), weights);
    analysesWriteFloats(*file_, path.append(kParameter), parameter);
    writeIntervals(*file_, path.append(kRange), intervals);
  });
  return std::dynamic_pointer_cast<StructuralSvmModel>(doGetObject(path.getLastId().toString()));
}

std::vector<double> HDF5Storage::doGetWeights(const StructuralSvmModel& model) {
  return readDoubles(*file_, getPath(model).append(kWeights));
}

std::vector<double> HDF5Storage::doGetParameter(const StructuralSvmModel& model) {
  return readDoubles(*file_, getPath(model).append(kParameter));
}

MzRange::Range HDF5Storage::doGetRange(const StructuralSvmModel& model) {
  return readIntervals(*file_, getPath(model).append(kRange));
}

}  // namespace tavri::ms::storage::hdf5
