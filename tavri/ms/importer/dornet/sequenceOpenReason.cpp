/*
 * Turns a failed opening into advice for the user by searching the combined message for known
 * reader texts and then probing the cause again. Both the text and the probe must agree before a
 * reason is added, so an unrelated failure gives an empty string.
 */
#include "tavri/ms/importer/dornet/sequenceOpenReason.h"

#include "tavri/ms/importer/dornet/CSpectraAccess.h"
#include "tavri/ms/importer/dornet/PeakListDatabase.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"

namespace tavri::ms::importer::dornet {

std::string sequenceOpenReason(const std::string& path, const std::string& message) {
  std::string reason;
  // The search includes the prefix that createSequenceSource adds only when both attempts failed;
  // the unprefixed message of a successful fallback does not match.
  if (message.find("Oxra reader: Unable to open raw data") != std::string::npos &&
      !XOVA::MALDIImg::CSpectraAccess().loadLibrary()) {
    reason += std::string("Raw spectra cannot be read in this build: the acquisition software's reader library (") +
              XOVA::MALDIImg::CSpectraAccess::kLibraryFileName +
              ") exists only for another operating system. Import the sequence's reduced spectra (.dat) or an "
              "imzML export of the data set instead.";
  }
  if (message.find("SQLite reader: Unable to open peaks.sqlite") != std::string::npos) {
    // The rows are checked last: a refusal after the first check is the check's.
    PeakListDatabase database;
    // Opening again repeats the row checks; a verified count above zero tells a refusal by them
    // from a database that failed earlier, for instance a missing file.
    if (!database.open(SQLiteSource::databasePath(path)) && database.getVerifiedCount() > 0) {
      if (!reason.empty()) reason += "\r\n";
      reason +=
          "The peak list was refused: this build cannot verify the row checks that the acquisition software "
          "writes into its peak-list databases, so it refuses the databases that software writes.";
    }
  }
  return reason;
}

}  // namespace tavri::ms::importer::dornet
