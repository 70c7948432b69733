#include <boost/numeric/interval.hpp>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"

// The m/z range family and the sample positions they refer to.

namespace tavri::ms::storage::hdf5 {

namespace {

void mzRangesRequireOnePerPosition(const std::string& name, const char* what, std::size_t count,
                                   std::uint64_t positions) {
  if (count != positions) {
    throw InvalidParameterException("m/z range " + name + ": " + std::to_string(count) + " " + what + " for " +
                                    std::to_string(positions) + " sample positions");
  }
}

}  // namespace

std::vector<std::shared_ptr<StorageObject>> HDF5Storage::getObjectsOfTypes(const Hdf5Path& parent,
                                                                           const std::vector<std::string>& typeNames) {
  std::vector<std::vector<std::shared_ptr<StorageObject>>> byType(typeNames.size());
  for (const auto& child : file_->getChildElements(parent)) {
    const Hdf5Path path = parent.append(child);
    const std::string type = file_->getTag(path, kType);
    for (std::size_t i = 0; i < typeNames.size(); ++i) {
      if (type == typeNames[i]) byType[i].push_back(objects_.get(child.toString()).object);
    }
  }
  std::vector<std::shared_ptr<StorageObject>> objects;
  for (auto& group : byType) objects.insert(objects.end(), group.begin(), group.end());
  return objects;
}

void HDF5Storage::reloadObject(const Hdf5Path& path) {
  objects_.setObject(objects_.get(path.getLastId().toString()), loadObject(path));
}

std::shared_ptr<SamplePositions> HDF5Storage::readSamplePositions(const Hdf5Path& path) {
  // The object the store holds: a dangling id fails as a cache miss.
  const std::string id = file_->getString(path.append(kSamplePositionsId));
  return std::dynamic_pointer_cast<SamplePositions>(objects_.get(id).object);
}

std::uint64_t HDF5Storage::countPositions(const SamplePositions& samplePositions) {
  return file_->getNumberOfElements(getPath(samplePositions).append(kSamplePositions));
}

std::vector<std::shared_ptr<MzRange>> HDF5Storage::doGetMzRanges() {
  return castObjects<MzRange>(getObjectsOfTypes(
      root_.append(kMzRanges), {kMzRange, kPeakList, kThresholdMzRange, kCorrelationMzRange, kHypothesisTestMzRange}));
}

std::shared_ptr<MzRange> HDF5Storage::doAddMzRange(const MzRange::Range& intervals, const std::string& name) {
  const Hdf5Path path = createObjectGroup(root_.append(kMzRanges), name, kMzRange, true);
  writeObjectMembers(path, [&] { writeIntervals(*file_, path.append(kRange), intervals); });
  return std::dynamic_pointer_cast<MzRange>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<PeakList> HDF5Storage::doAddPeakList(const SamplePositions& samplePositions,
                                                     const std::vector<std::uint64_t>& indices,
                                                     const std::string& name) {
  const std::uint64_t positions = countPositions(samplePositions);
  for (const auto index : indices) {
    if (index >= positions) {
      throw InvalidParameterException("m/z range " + name + ": index " + std::to_string(index) + " is beyond its " +
                                      std::to_string(positions) + " sample positions");
    }
  }
  const Hdf5Path path = createObjectGroup(root_.append(kMzRanges), name, kPeakList, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kIndices), indices);
    file_->setString(path.append(kSamplePositionsId), samplePositions.getId());
  });
  return std::dynamic_pointer_cast<PeakList>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<ThresholdMzRange> HDF5Storage::doAddThresholdMzRange(const SamplePositions& samplePositions,
                                                                     const std::vector<double>& values,
                                                                     const std::string& name, double threshold) {
  mzRangesRequireOnePerPosition(name, "values", values.size(), countPositions(samplePositions));
  const Hdf5Path path = createObjectGroup(root_.append(kMzRanges), name, kThresholdMzRange, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kValues), values, HDF5File::FloatStorage::Float);
    file_->setString(path.append(kSamplePositionsId), samplePositions.getId());
    file_->writeValue(path.append(kThreshold), threshold);
  });
  return std::dynamic_pointer_cast<ThresholdMzRange>(doGetObject(path.getLastId().toString()));
}

std::shared_ptr<HypothesisTestMzRange> HDF5Storage::doAddHypothesisTestMzRange(const SamplePositions& samplePositions,
                                                                               const std::vector<double>& pValues,
                                                                               const std::string& name,
                                                                               double threshold) {
  const auto range = doAddThresholdMzRange(samplePositions, pValues, name, threshold);
  const Hdf5Path path = getPath(*range);
  writeObjectMembers(path, [&] {
    file_->setTag(path, kType, kHypothesisTestMzRange);
    reloadObject(path);
  });
  return std::dynamic_pointer_cast<HypothesisTestMzRange>(doGetObject(range->getId()));
}

std::shared_ptr<CorrelationMzRange> HDF5Storage::doAddCorrelationMzRange(
    const SamplePositions& samplePositions, const std::vector<double>& values, const std::vector<double>& pValues,
    const std::string& name, double threshold, double pValueThreshold, std::int32_t thresholdMode) {
  mzRangesRequireOnePerPosition(name, "p-values", pValues.size(), countPositions(samplePositions));
  const auto range = doAddThresholdMzRange(samplePositions, values, name, threshold);
  const Hdf5Path path = getPath(*range);
  writeObjectMembers(path, [&] {
    // Through the public operation: it announces the change of the range, still a threshold range.
    setThresholdMode(*range, thresholdMode);
    file_->setTag(path, kType, kCorrelationMzRange);
    file_->writeVector(path.append(kPValues), pValues, HDF5File::FloatStorage::Float);
    file_->writeValue(path.append(kPValueThreshold), pValueThreshold);
    reloadObject(path);
  });
  return std::dynamic_pointer_cast<CorrelationMzRange>(doGetObject(range->getId()));
}

std::shared_ptr<SamplePositions> HDF5Storage::doGetSamplePositions(const PeakList& peakList) {
  return readSamplePositions(getPath(peakList));
}

std::vector<std::uint64_t> HDF5Storage::doGetIndices(const PeakList& peakList) {
  return readUnsigned(*file_, getPath(peakList).append(kIndices));
}

MzRange::Range HDF5Storage::doGetRanges(const MzRange& mzRange) {
  return readIntervals(*file_, getPath(mzRange).append(kRange));
}

std::shared_ptr<SamplePositions> HDF5Storage::doAddSamplePositions(const std::string& name,
                                                                   const std::vector<double>& positions) {
  const Hdf5Path path = createObjectGroup(root_.append(kSamplePositions), name, kSamplePositions, true);
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kSamplePositions), positions, HDF5File::FloatStorage::Float);
  });
  return std::dynamic_pointer_cast<SamplePositions>(doGetObject(path.getLastId().toString()));
}

double HDF5Storage::doGetThreshold(const ThresholdMzRange& range) {
  return readDouble(*file_, getPath(range).append(kThreshold));
}

void HDF5Storage::doSetThreshold(const ThresholdMzRange& range, double threshold) {
  file_->writeValue(getPath(range).append(kThreshold), threshold);
}

std::vector<double> HDF5Storage::doGetValues(const ThresholdMzRange& range) {
  return readDoubles(*file_, getPath(range).append(kValues));
}

std::vector<double> HDF5Storage::doGetPValues(const CorrelationMzRange& range) {
  return readDoubles(*file_, getPath(range).append(kPValues));
}

double HDF5Storage::doGetPValueThreshold(const CorrelationMzRange& range) {
  return readDouble(*file_, getPath(range).append(kPValueThreshold));
}

void HDF5Storage::doSetPValueThreshold(const CorrelationMzRange& range, double pValueThreshold) {
  file_->writeValue(getPath(range).append(kPValueThreshold), pValueThreshold);
}

std::int32_t HDF5Storage::doGetThresholdMode(const ThresholdMzRange& range) {
  return readInt32IfPresent(*file_, getPath(range).append(kThresholdMode), 1);
}

void HDF5Storage::doSetThresholdMode(const ThresholdMzRange& range, std::int32_t mode) {
  file_->writeValue(getPath(range).append(kThresholdMode), mode);
}

bool HDF5Storage::doGetJoinConsecutiveBins(const ThresholdMzRange& range) {
  return readInt32IfPresent(*file_, getPath(range).append(kJoinConsecutiveBins), 1) != 0;
}

void HDF5Storage::doSetJoinConsecutiveBins(const ThresholdMzRange& range, bool join) {
  file_->writeValue(getPath(range).append(kJoinConsecutiveBins), static_cast<std::int32_t>(join ? 1 : 0));
}

}  // namespace tavri::ms::storage::hdf5
