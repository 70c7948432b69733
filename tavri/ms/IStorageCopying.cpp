/*
 * Copies an m/z range or an object's meta information into this storage, from another project or
 * the same one, and looks up a normalisation by name. copyMzRange chooses the add operation by the
 * range's type string, makes sure the sample positions exist here, adds the range with its stored
 * values, then applies the remaining settings and the meta information. The function holds no lock
 * across these steps, so other threads can see the copy before it is complete.
 */
#include "tavri/TavriException.h"

#include <boost/numeric/interval.hpp>
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"

// Operations of the storage interface that work only through its public operations: copying
// m/z ranges and meta information between projects, finding a normalisation by name.

namespace tavri::ms {

std::shared_ptr<MzRange> IStorage::copyMzRange(const MzRange& range) {
  const std::string& type = range.getType();
  std::shared_ptr<MzRange> copy;
  if (type == "MzRange" || type == "PeakList") {
    // A peak list becomes a plain range of its intervals.
    copy = addMzRange(range.getIntervals(), range.getName());
  } else {
    // The reference cast throws std::bad_cast for a range that is no ThresholdMzRange, so the
    // "unknown kind" error below is reached only by threshold ranges with another type string.
    const auto& thresholdRange = dynamic_cast<const ThresholdMzRange&>(range);
    auto samplePositions = thresholdRange.getSamplePositions();
    const auto source = range.getStorage();
    if (!source || !samplePositions) {
      throw TavriException("Copying m/z range " + range.getId() + ": its sample positions cannot be read");
    }
    // Storages count as the same when their file names match, and the existing positions are then
    // reused. Otherwise the positions are added here first, because the add operations below need
    // them.
    if (source->getFileName() != getFileName()) {
      std::vector<double> positions;
      samplePositions->getPositions(positions);
      auto copiedPositions = addSamplePositions(samplePositions->getName(), positions);
      copyMetaInformation(*samplePositions, *copiedPositions);
      samplePositions = copiedPositions;
    }
    // The stored values: for a hypothesis test its unadjusted p-values.
    const auto values = source->getValues(thresholdRange);
    if (type == "ThresholdMzRange") {
      auto copied = addThresholdMzRange(*samplePositions, values, range.getName(), thresholdRange.getThreshold());
      // addThresholdMzRange takes only the threshold, so the other two settings have to follow on
      // the new object.
      copied->setJoinConsecutiveBins(thresholdRange.getJoinConsecutiveBins());
      copied->setThresholdMode(thresholdRange.getThresholdMode());
      copy = copied;
    } else if (type == "CorrelationMzRange") {
      const auto& correlation = dynamic_cast<const CorrelationMzRange&>(range);
      auto copied = addCorrelationMzRange(*samplePositions, values, correlation.getPValues(), range.getName(),
                                          correlation.getThreshold(), correlation.getPValueThreshold(),
                                          correlation.getThresholdMode());
      copied->setJoinConsecutiveBins(correlation.getJoinConsecutiveBins());
      copy = copied;
    } else if (type == "HypothesisTestMzRange") {
      auto copied = addHypothesisTestMzRange(*samplePositions, values, range.getName(), thresholdRange.getThreshold());
      copied->setThresholdMode(thresholdRange.getThresholdMode());
      copy = copied;
    } else {
      throw TavriException("Copying m/z range " + range.getId() + ": unknown kind \"" + type + "\"");
    }
  }
  copyMetaInformation(range, *copy);
  return copy;
}

void IStorage::copyMetaInformation(const StorageObject& source, StorageObject& target) {
  for (const auto& key : source.getMetaKeys()) {
    // The target keeps its own "type": a peak list, for example, arrives here as a plain range.
    if (key != "type") target.setMetaValue(key, source.getMetaValue(key));
  }
  // Written after the loop, so that a copy of a copy names its immediate source. A source without
  // a storage leaves only its ID.
  const auto sourceStorage = source.getStorage();
  if (sourceStorage) target.setMetaValue("Copied from storage", sourceStorage->getFileName());
  target.setMetaValue("Copied from ID", source.getId());
}

// The first match in list order wins; the result is null when no name matches.
std::shared_ptr<Normalization> IStorage::findNormalization(const ObjectName& name) {
  for (const auto& normalization : getNormalizations()) {
    if (normalization->getName() == name) return normalization;
  }
  return nullptr;
}

}  // namespace tavri::ms
