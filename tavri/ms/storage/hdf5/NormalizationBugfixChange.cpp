/*
 * Repairs normalisations into copies and marks everything that depends on the faulty originals.
 * One list of typed objects, taken at the start, serves all stages: missing normalisation ids are
 * filled in, the normalisations are repaired and marked, then the mean spectra are marked, and
 * finally the marks spread to dependent objects until a round adds none. The marks live in the
 * file's tags, not in the records, so each stage sees what the earlier ones marked. The records
 * keep the names from before any marking, and the repaired copies, made later, are not among them.
 */
#include "tavri/ms/storage/hdf5/NormalizationBugfixChange.h"

#include <optional>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/ms/storage/hdf5/MigrationLogger.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::storage::hdf5 {

namespace {

std::string normalizationBugfixTrim(const std::string& text) {
  static const char* const kWhiteSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kWhiteSpace);
  // Without this return, the substr below would throw std::out_of_range for text of white space
  // alone.
  if (first == std::string::npos) return {};
  // For " Median " the first kept index is 1 and the last is 6, so 6 - 1 + 1 = 6 characters
  // remain.
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Writes the repaired copy of one normalisation, or says in the log why it cannot.
void normalizationBugfixRepair(HDF5File& file, const ObjectRecord& normalization, const std::vector<double>& values,
                               const std::vector<const std::vector<double>*>& factors) {
  // All factors are checked before the copy is made, so a normalisation gets either a complete
  // copy or none. A longer factor passes, and its surplus values are ignored.
  for (const auto* factor : factors) {
    if (factor == nullptr || factor->size() < values.size()) {
      getMigrationLogger().warning()
          << "Normalization " << normalization.path << " (\"" << normalization.name
          << "\") cannot be repaired: the factors it needs are missing or shorter than its own "
          << values.size() << "; it is only marked as potentially invalid";
      return;
    }
  }
  // With a median value of 0.5, a total ion count of 4 and a root mean square of 2 at the same
  // spot, the copy holds 0.5 * 4 * 2 = 4.
  std::vector<double> repaired = values;
  for (std::size_t spot = 0; spot < repaired.size(); ++spot) {
    for (const auto* factor : factors) repaired[spot] *= (*factor)[spot];
  }
  const Hdf5Path copy(normalization.path + kRepairedCopySuffix);
  file.copy(Hdf5Path(normalization.path), copy);
  file.writeVector(copy.append(kValues), repaired);
}

}  // namespace

ChangeResult NormalizationBugfixChange::apply(HDF5File& file) {
  const auto objects = collectTypedObjects(file, Hdf5Path());
  std::vector<ObjectRecord> normalizations;
  for (const auto& record : objects) {
    if (record.type == kNormalization) normalizations.push_back(record);
  }
  fillNormalizationIds(file, objects, normalizations);
  // This has to precede markMeanSpectra, which looks for the marks set on the normalisations here.
  repairNormalizations(file, normalizations);
  markMeanSpectra(file, objects);
  // Marks spread along chains of inputs; a pass without news ends it.
  bool marked = true;
  while (marked) {
    // Both passes run in every round, since a mark set by one can give the other new work. If C
    // takes its input from B and B from A, the records are ordered C, B, A and only A is marked,
    // the first round marks B, the second C, and the third ends the loop.
    const bool byInput = propagateByInputPaths(file, objects);
    const bool byName = propagateByCreatedFromName(file, objects);
    marked = byInput || byName;
  }
  // The root gets the mark and the name suffix even when no object was affected.
  markAffectedByBug(file, Hdf5Path());
  return {};
}

// The tag is searched rather than compared, so the mark also counts when it stands among other
// text.
bool isAffectedByBug(const HDF5File& file, const Hdf5Path& path) {
  return file.getTag(path, kAffectedByBug).find(kAffectedByBugTicket) != std::string::npos;
}

void markAffectedByBug(HDF5File& file, const Hdf5Path& path) {
  // Callers may ask repeatedly for the same object; this return keeps the suffix from being added
  // to its name twice.
  if (isAffectedByBug(file, path)) return;
  file.setTag(path, kAffectedByBug, kAffectedByBugTicket);
  file.setTag(path, kName, file.getTag(path, kName) + kPotentiallyInvalidSuffix);
}

std::vector<ObjectRecord> collectTypedObjects(const HDF5File& file, const Hdf5Path& path) {
  std::vector<ObjectRecord> records;
  for (const auto& child : file.getChildGroups(path)) {
    const Hdf5Path childPath = path.append(child);
    if (file.hasTag(childPath, kType)) {
      records.push_back({file.getTag(childPath, kName), childPath.toString(), getTypeTag(file, childPath)});
    }
    // Groups without a type tag give no record but are still searched, so typed objects below them
    // are found.
    auto below = collectTypedObjects(file, childPath);
    records.insert(records.end(), below.begin(), below.end());
  }
  return records;
}

void fillNormalizationIds(HDF5File& file, const std::vector<ObjectRecord>& objects,
                          const std::vector<ObjectRecord>& normalizations) {
  for (const auto& record : objects) {
    const Hdf5Path path(record.path);
    const std::string id = file.getTag(path, kInputNormalizationId);
    const std::string name = file.getTag(path, kInputNormalization);
    if (name.empty()) continue;
    const std::string trimmed = normalizationBugfixTrim(name);
    file.removeTag(path, kInputNormalization);
    file.setTag(path, kInputNormalization, trimmed);
    // An id already present is kept; only the trimming of the name applies to such an object.
    if (trimmed.empty() || !id.empty()) continue;
    for (const auto& normalization : normalizations) {
      if (normalization.name == trimmed) {
        // This tag lies under the input data prefix, so propagateByInputPaths later follows the
        // path to the normalisation. If several share the name, the first in the list is taken.
        file.setTag(path, kInputNormalizationId, normalization.path);
        break;
      }
    }
  }
}

void repairNormalizations(HDF5File& file, const std::vector<ObjectRecord>& normalizations) {
  std::optional<std::vector<double>> tic;
  std::optional<std::vector<double>> rms;
  // The factors are gathered in a pass of their own, because a median may be listed before the
  // normalisations it needs. Where several share a name, the values of the last one are used.
  for (const auto& normalization : normalizations) {
    std::vector<double> values;
    file.readVector(Hdf5Path(normalization.path).append(kValues), values);
    if (normalization.name == kTotalIonCount) tic = values;
    if (normalization.name == kRootMeanSquare) rms = values;
  }
  const auto* ticFactors = tic ? &*tic : nullptr;
  const auto* rmsFactors = rms ? &*rms : nullptr;
  for (const auto& normalization : normalizations) {
    const bool isRms = normalization.name == kRootMeanSquare;
    const bool isMedian = normalization.name == kMedian;
    // The total ion count serves as a factor but is itself neither copied nor marked.
    if (!isRms && !isMedian) continue;
    std::vector<double> values;
    file.readVector(Hdf5Path(normalization.path).append(kValues), values);
    // The copy is made first, so it keeps the unmarked name.
    if (isRms) normalizationBugfixRepair(file, normalization, values, {ticFactors});
    if (isMedian) normalizationBugfixRepair(file, normalization, values, {ticFactors, rmsFactors});
    // The original is marked even when no repaired copy could be written.
    markAffectedByBug(file, Hdf5Path(normalization.path));
  }
}

void markMeanSpectra(HDF5File& file, const std::vector<ObjectRecord>& objects) {
  for (const auto& record : objects) {
    if (record.type != kMeanSpectrum) continue;
    const Hdf5Path path(record.path);
    const Hdf5Path idPath = path.append(kNormalizationId);
    // A mean spectrum without a stored normalisation id is not marked here.
    if (!file.hasElement(idPath)) continue;
    const Hdf5Path normalization(file.getString(idPath));
    // A normalisation that is gone counts as affected, as a vanished input does below.
    if (!file.hasElement(normalization) || isAffectedByBug(file, normalization)) markAffectedByBug(file, path);
  }
}

bool propagateByInputPaths(HDF5File& file, const std::vector<ObjectRecord>& objects) {
  bool marked = false;
  for (const auto& record : objects) {
    const Hdf5Path path(record.path);
    // Skipping marked objects makes the result true only for new marks, which is what lets the
    // loop in apply end.
    if (isAffectedByBug(file, path)) continue;
    for (const auto& tag : file.getTags(path)) {
      if (!utils::startsWith(tag, kInputDataPrefix)) continue;
      const std::string value = file.getTag(path, tag);
      // Values such as a normalisation's plain name also stand under this prefix; only those
      // beginning with a slash are followed as paths.
      if (!utils::startsWith(value, "/")) continue;
      const Hdf5Path input(value);
      if (!file.hasElement(input) || isAffectedByBug(file, input)) {
        if (!isAffectedByBug(file, path)) marked = true;
        markAffectedByBug(file, path);
      }
    }
  }
  return marked;
}

bool propagateByCreatedFromName(HDF5File& file, const std::vector<ObjectRecord>& objects) {
  bool marked = false;
  for (const auto& record : objects) {
    const Hdf5Path path(record.path);
    if (!file.hasTag(path, kCreatedFromName) || isAffectedByBug(file, path)) continue;
    const std::string source = file.getTag(path, kCreatedFromName);
    for (const auto& other : objects) {
      // The name comes from the record, so it still equals the source although the marked object's
      // name in the file now carries the suffix. One marked object of that name is enough, even if
      // another of the same name is unmarked.
      if (other.name == source && isAffectedByBug(file, Hdf5Path(other.path))) {
        markAffectedByBug(file, path);
        marked = true;
        break;
      }
    }
  }
  return marked;
}

}  // namespace tavri::ms::storage::hdf5
