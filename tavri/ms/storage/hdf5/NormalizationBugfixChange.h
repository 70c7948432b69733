#pragma once

#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 19 to 20: older programs stored wrong factors for the normalisations "Root Mean
/// Square" and "Median". Each gets a repaired copy beside it (its group name followed by
/// "fixed"); the stored ones, the mean spectra computed with them, everything whose inputs lead
/// to a marked object and the project root are marked "affected by bug" = "TVL-2896" with
/// " (potentially invalid)" after their name.
/// A normalisation whose repair lacks factors ("Total Ion Count", for "Median" also "Root Mean
/// Square", at least as many as its own) gets no copy, only the mark and a warning in the log.
class NormalizationBugfixChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// One typed object of the file: its "name" tag (empty when missing), its path text and its type.
struct ObjectRecord {
  std::string name;
  std::string path;
  std::string type;
};

/// True when the object's "affected by bug" tag contains "TVL-2896".
bool isAffectedByBug(const HDF5File& file, const Hdf5Path& path);
/// Marks an unmarked object: the tag "affected by bug" and the name suffix. A marked object
/// stays as it is, so the suffix is never added twice.
void markAffectedByBug(HDF5File& file, const Hdf5Path& path);
/// Every group below the path that has a "type" tag, in pre-order (a group before its subtree).
std::vector<ObjectRecord> collectTypedObjects(const HDF5File& file, const Hdf5Path& path);

// The stages of the step, in the order it runs them.
/// Trims "Tool/Input Data/Normalization" and fills a missing "Tool/Input Data/NormalizationID"
/// with the path of the first normalisation of that name.
void fillNormalizationIds(HDF5File& file, const std::vector<ObjectRecord>& objects,
                          const std::vector<ObjectRecord>& normalizations);
void repairNormalizations(HDF5File& file, const std::vector<ObjectRecord>& normalizations);
/// Marks the mean spectra whose normalisation is marked or no longer exists.
void markMeanSpectra(HDF5File& file, const std::vector<ObjectRecord>& objects);
/// Marks objects with an input path ("Tool/Input Data…" = "/…") to a marked or vanished object;
/// true when it marked one.
bool propagateByInputPaths(HDF5File& file, const std::vector<ObjectRecord>& objects);
/// Marks objects whose "Created from name" is the name of a marked object; true when it marked one.
bool propagateByCreatedFromName(HDF5File& file, const std::vector<ObjectRecord>& objects);

}  // namespace tavri::ms::storage::hdf5
