/*
 * Opens a sequence through one of three spectra readers, taking the first choice and the fallback
 * from a numeric preference. Each attempt gets its own recording callback, so errors of a failed
 * attempt stay away from the caller's callback until both have failed. The three public creators
 * share one template that turns constructor exceptions and empty sources into a reported error and
 * a null pointer. The outcome is written to the result as it develops: reset first, then marked as
 * fallback, then as failure with a combined text.
 */
#include "tavri/ms/importer/dornet/createSequenceSource.h"

#include <exception>
#include <filesystem>

#include "tavri/ms/algorithms/MassAxisType.h"
#include "tavri/ms/importer/dornet/DatSource.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

namespace {

// Keeps a back end's last error and stops it at the first one; drops everything else.
class ErrorLogCallback : public Callback {
public:
  // Returning the error state from both polling methods makes a back end that polls either of them
  // see a request to stop after its first error.
  bool progress(double) override { return hasError(); }
  void status(std::uint64_t, std::uint64_t, const std::string&) override {}
  void warning(const std::string&) override {}
  void finished() override {}
  bool isCancelled() override { return hasError(); }

  std::string message;

protected:
  // A later error overwrites an earlier one, so the final text handed to the user is that of the
  // last report.
  void onError(const std::string& text) override { message = text; }
};

enum class SequenceBackEnd { None, Dat, SQLite, Raw };

struct SequencePreference {
  SequenceBackEnd first;
  SequenceBackEnd fallback;
};

// Maps the preference to an ordered pair: 2, for example, gives SQLite first and Raw second. The
// values 4 to 6 pair their reader with None, which opens nothing, and an unlisted value such as 7
// tries Raw twice.
SequencePreference sequencePreference(unsigned preference) {
  switch (preference) {
    case 0:
      return {SequenceBackEnd::Dat, SequenceBackEnd::Raw};
    case 1:
      return {SequenceBackEnd::Raw, SequenceBackEnd::Dat};
    case 2:
      return {SequenceBackEnd::SQLite, SequenceBackEnd::Raw};
    case 3:
      return {SequenceBackEnd::Raw, SequenceBackEnd::SQLite};
    case 4:
      return {SequenceBackEnd::Dat, SequenceBackEnd::None};
    case 5:
      return {SequenceBackEnd::Raw, SequenceBackEnd::None};
    case 6:
      return {SequenceBackEnd::SQLite, SequenceBackEnd::None};
    default:
      return {SequenceBackEnd::Raw, SequenceBackEnd::Raw};
  }
}

// The texts are matched literally by sequenceOpenReason, so a change here must be made there too.
const char* sequenceBackEndPrefix(SequenceBackEnd backEnd) {
  switch (backEnd) {
    case SequenceBackEnd::Dat:
      return "DAT reader: ";
    case SequenceBackEnd::SQLite:
      return "SQLite reader: ";
    case SequenceBackEnd::Raw:
      return "Oxra reader: ";
    default:
      return "";
  }
}

// unknownText null: an exception that is not a standard one leaves the creator.
template <typename SourceType>
std::unique_ptr<Source> createSequenceBackEnd(const std::string& path, Callback& callback, const char* emptyText,
                                              const char* unknownText) {
  std::unique_ptr<Source> source;
  try {
    source = std::make_unique<SourceType>(path, callback);
  } catch (const std::exception& e) {
    // A back end may have reported a more precise text before it threw; that one is kept instead
    // of the exception's.
    if (!callback.hasError()) callback.error(e.what());
    return nullptr;
  } catch (...) {
    if (unknownText == nullptr) throw;
    callback.error(unknownText);
    return nullptr;
  }
  // A source that was constructed but holds no spectra counts as a failure, which lets the caller
  // go on to its fallback.
  if (source->getNumberOfSpectra() == 0) {
    callback.error(emptyText);
    return nullptr;
  }
  return source;
}

std::unique_ptr<Source> openSequenceBackEnd(SequenceBackEnd backEnd, const std::string& path, Callback& callback) {
  switch (backEnd) {
    case SequenceBackEnd::Dat: {
      // The axis type is known only once the source exists, so it is opened first and dropped
      // afterwards. This refusal adds no error of its own, so the recorded message may be empty
      // although the attempt failed.
      auto source = createDatSource(path, callback);
      // Reduced spectra on a square axis are not taken.
      if (source && source->getMassAxisDefinition().type == algorithms::SQUARE) return nullptr;
      return source;
    }
    case SequenceBackEnd::SQLite:
      return createSQLiteSource(path, callback);
    case SequenceBackEnd::Raw:
      return createOxraSource(path, callback);
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<Source> createOxraSource(const std::string& path, Callback& callback) {
  return createSequenceBackEnd<OxraSource>(path, callback, "No Raw Data Found", "Unknown error creating OxraSource");
}

std::unique_ptr<Source> createDatSource(const std::string& path, Callback& callback) {
  return createSequenceBackEnd<DatSource>(path, callback, "Empty Dat File", "Unknown error creating DatSource");
}

std::unique_ptr<Source> createSQLiteSource(const std::string& path, Callback& callback) {
  return createSequenceBackEnd<SQLiteSource>(path, callback, "Empty SqLite File", nullptr);
}

std::unique_ptr<Source> createSequenceSource(SequenceOpenResult& result, const std::string& path,
                                             unsigned preference, Callback& callback) {
  // Clears what an earlier call left in the result; when the first back end opens, these defaults
  // are what the caller sees.
  result = SequenceOpenResult();
  // The UTF-8 path goes through the local encoding for the file system class, and the extracted
  // name comes back to UTF-8 for the status text.
  const auto fileName = utils::local8BitToUtf8(std::filesystem::path(utils::utf8ToLocal8Bit(path)).filename().string());
  callback.status(0, 0, "Opening " + fileName);
  const auto backEnds = sequencePreference(preference);

  ErrorLogCallback first;
  if (auto source = openSequenceBackEnd(backEnds.first, path, first)) {
    callback.finished();
    return source;
  }
  // Set before the second attempt, so that when the fallback opens, the caller still learns that
  // the first choice failed and why.
  result.status = 1;
  result.message = first.message;
  // A new callback is needed: the first one may already hold an error and would stop the fallback
  // at its first poll.
  ErrorLogCallback fallback;
  if (auto source = openSequenceBackEnd(backEnds.fallback, path, fallback)) {
    callback.finished();
    return source;
  }
  result.status = 2;
  result.message = "Cannot open file " + path + "\r\n" + sequenceBackEndPrefix(backEnds.first) + first.message + "\r\n";
  if (preference == 0 || preference == 1 || preference == 4) {
    result.message += sequenceBackEndPrefix(backEnds.fallback) + fallback.message + "\r\n";
  }
  callback.error(result.message);
  // Failure ends with finished as well, just as both successful returns do, so the caller's
  // progress display is closed in each case.
  callback.finished();
  return nullptr;
}

}  // namespace tavri::ms::importer::dornet
