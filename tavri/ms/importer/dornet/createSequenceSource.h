#pragma once

#include <memory>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/dornet/SequenceOpenResult.h"

namespace tavri::ms::importer::dornet {

/// Opens the sequence file at path with the spectra back end the preference names and, where
/// the preference allows one, falls back to a second:
///   0 reduced spectra (".dat"), fallback raw data     1 raw data, fallback reduced spectra
///   2 peak lists ("peaks.sqlite"), fallback raw data  3 raw data, fallback peak lists
///   4 reduced spectra only   5 raw data only   6 peak lists only   7 and above raw data twice
/// A reduced-spectra source whose mass axis is of type SQUARE is never used. The back ends
/// report into callbacks of their own; result tells which opened, or why none did, and a
/// failure is also reported once through callback.error. Nothing is thrown: errors of every
/// back end, the peak-list database's included, end up in result.
std::unique_ptr<Source> createSequenceSource(SequenceOpenResult& result, const std::string& path,
                                             unsigned preference, Callback& callback);

// One back end each. A standard exception of the constructor is reported through
// callback.error unless the callback already holds an error; a source without spectra is
// discarded with "No Raw Data Found", "Empty Dat File" or "Empty SqLite File". None on failure.
std::unique_ptr<Source> createOxraSource(const std::string& path, Callback& callback);
std::unique_ptr<Source> createDatSource(const std::string& path, Callback& callback);
std::unique_ptr<Source> createSQLiteSource(const std::string& path, Callback& callback);

}  // namespace tavri::ms::importer::dornet
