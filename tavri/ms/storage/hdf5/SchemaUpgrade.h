#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/ChangeResult.h"

namespace tavri {
class Callback;
}

namespace tavri::ms::storage::hdf5 {

class HDF5File;

/// The schema steps in order: entry k converts a file of version k into version k + 1, so there
/// are as many entries as the current schema version. Versions 0 to 15 cannot be converted.
using ChangeList = std::vector<std::shared_ptr<Change>>;

/// A new list of new steps.
ChangeList createChangeList();

/// The schema version in "/Version"; the file layer's Hdf5Exception when it is missing.
std::uint64_t readSchemaVersion(const HDF5File& file);
/// Writes the version into "/Version", creating the one-element dataset when it is missing.
void writeSchemaVersion(HDF5File& file, std::uint64_t version);
/// True when the file's version is below the current one; a newer file needs nothing.
bool needsSchemaUpgrade(const HDF5File& file);

/// Applies the steps from the file's version on, in place, recording each new version after its
/// step succeeded. Reports "Converting into version <n>" as step i of (steps of this run), an
/// error "Change to version <n> failed. Error message: <message>" for a step that fails (the run
/// ends there, the file keeps the last version reached) and finished after the last step.
/// Writes one line per step on the log channel "Migration". Exceptions of a step pass through.
ChangeResult runChanges(const ChangeList& changes, HDF5File& file, Callback& callback);

/// Converts a project file to the current schema version without risking it: the steps run on a
/// copy beside it ("<file>.converting"), which replaces the file only when every step succeeded.
/// On a failed step or an exception the file is untouched and the copy removed; a file that needs
/// no conversion is left alone. The file stays locked against other openings meanwhile.
/// Throws FileNotFoundException, FileLockedException, NotHdf5Exception, Hdf5Exception.
ChangeResult convertProjectFile(const std::string& fileName, Callback& callback);

}  // namespace tavri::ms::storage::hdf5
