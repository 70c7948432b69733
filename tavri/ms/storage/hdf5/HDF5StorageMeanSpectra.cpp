#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"

// Mean spectra of regions and the normalisations of the spectra group.

namespace tavri::ms::storage::hdf5 {

namespace {

// The link of a region to its mean spectrum for the normalisation.
Hdf5Path meanSpectraLink(const Hdf5Path& regionPath, const std::shared_ptr<Normalization>& normalization) {
  return regionPath.append(kMeanSpectra).append(normalization ? normalization->getId() : kNoNormalization);
}

}  // namespace

std::shared_ptr<MeanSpectrum> HDF5Storage::doGetMeanSpectrum(const AbstractRegion& region,
                                                             const std::shared_ptr<Normalization>& normalization) {
  const Hdf5Path link = meanSpectraLink(getPath(region), normalization);
  const std::string id = readStringIfPresent(*file_, link);
  // A link to a removed mean spectrum stays behind and reads as none.
  if (id.empty()) return nullptr;
  return std::dynamic_pointer_cast<MeanSpectrum>(doGetObject(id));
}

std::shared_ptr<MeanSpectrum> HDF5Storage::doAddMeanSpectrum(const AbstractRegion& region,
                                                             const std::shared_ptr<Normalization>& normalization,
                                                             const std::vector<double>& intensities,
                                                             const std::vector<double>& variances,
                                                             const std::vector<double>& skyline,
                                                             const std::string& name) {
  const Hdf5Path& regionPath = getPath(region);
  const std::uint64_t bins = getSpectraExtent().first;
  if (intensities.size() != bins || variances.size() != bins || skyline.size() != bins) {
    throw InvalidParameterException("Mean spectrum " + name + ": " + std::to_string(intensities.size()) +
                                    " intensities, " + std::to_string(variances.size()) + " variances and " +
                                    std::to_string(skyline.size()) + " skyline values for " + std::to_string(bins) +
                                    " bins");
  }
  const Hdf5Path path = createObjectGroup(getCollectionForWriting(kMeanSpectra), name, kMeanSpectrum, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kIntensities), intensities, HDF5File::FloatStorage::Float);
    file_->writeVector(path.append(kVariances), variances, HDF5File::FloatStorage::Float);
    file_->writeVector(path.append(kSkyline), skyline, HDF5File::FloatStorage::Float);
    file_->setString(path.append(kRegionId), region.getId());
    if (normalization) file_->setString(path.append(kNormalizationId), normalization->getId());
  });
  // The region's link to it comes last: until then the region still names its earlier mean.
  const Hdf5Path links = regionPath.append(kMeanSpectra);
  writeObjectMembers(path, [&] {
    if (!file_->hasElement(links)) file_->createGroup(links);
    replaceString(*file_, meanSpectraLink(regionPath, normalization), path.getLastId().toString());
  });
  return std::dynamic_pointer_cast<MeanSpectrum>(doGetObject(path.getLastId().toString()));
}

std::vector<double> HDF5Storage::doGetIntensities(const MeanSpectrum& meanSpectrum) {
  const Hdf5Path path = getPath(meanSpectrum).append(kIntensities);
  checkBinValues(path);
  return readDoubles(*file_, path);
}

std::vector<double> HDF5Storage::doGetVariances(const MeanSpectrum& meanSpectrum) {
  const Hdf5Path path = getPath(meanSpectrum).append(kVariances);
  checkBinValues(path);
  return readDoubles(*file_, path);
}

std::vector<double> HDF5Storage::doGetSkyline(const MeanSpectrum& meanSpectrum) {
  const Hdf5Path path = getPath(meanSpectrum).append(kSkyline);
  checkBinValues(path);
  return readDoubles(*file_, path);
}

std::string HDF5Storage::doGetNormalizationId(const MeanSpectrum& meanSpectrum) {
  return readStringIfPresent(*file_, getPath(meanSpectrum).append(kNormalizationId));
}

std::shared_ptr<SamplePositions> HDF5Storage::doGetGlobalMassAxis(const MeanSpectrum&) {
  return std::dynamic_pointer_cast<SamplePositions>(objects_.get(kGlobalMassAxis).object);
}

std::vector<double> HDF5Storage::doGetValues(const Normalization& normalization) {
  const Hdf5Path path = getPath(normalization).append(kValues);
  checkSpotValues(path);
  return readDoubles(*file_, path);
}

double HDF5Storage::doGetTargetValue(const Normalization& normalization) {
  return readDouble(*file_, getPath(normalization).append(kTargetValue));
}

std::vector<std::shared_ptr<Normalization>> HDF5Storage::doGetNormalizations() {
  const auto spectraGroup = getSpectraGroups();
  if (!spectraGroup) throw TavriException("The project holds no spectra group");
  const Hdf5Path normalizations = getPath(*spectraGroup).append(kNormalizations);
  if (!file_->hasElement(normalizations)) return {};
  return castObjects<Normalization>(getObjectsOfTypes(normalizations, {kNormalization}));
}

std::shared_ptr<Normalization> HDF5Storage::doAddNormalization(const std::string& name,
                                                               const std::vector<double>& values, double targetValue) {
  const auto spectraGroup = getSpectraGroups();
  if (!spectraGroup) throw TavriException("The project holds no spectra group");
  const std::uint64_t spots = getSpectraExtent().second;
  if (values.size() != spots) {
    throw InvalidParameterException("Normalization " + name + ": " + std::to_string(values.size()) + " values for " +
                                    std::to_string(spots) + " spots");
  }
  const Hdf5Path normalizations = getPath(*spectraGroup).append(kNormalizations);
  if (!file_->hasElement(normalizations)) file_->createGroup(normalizations);
  const Hdf5Path path = createObjectGroup(normalizations, name, kNormalization, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kValues), values);
    file_->writeValue(path.append(kTargetValue), targetValue);
  });
  return std::dynamic_pointer_cast<Normalization>(objects_.get(path.getLastId().toString()).object);
}

}  // namespace tavri::ms::storage::hdf5
