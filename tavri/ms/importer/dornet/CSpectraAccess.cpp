/*
 * Reads spectra through an outside C library, whose reader object is driven by numbered slots of a
 * function table, and answers callers by spot index. The library is loaded first, then a data set
 * is opened, and only then is the spot list taken, because opening clears the names. Reading looks
 * up the spot's name and, if the parameters, the data set or the spot list changed since the last
 * setup, configures the library before the read. A missing library, an empty slot and a refused
 * call all end as a false result.
 */
#include "tavri/ms/importer/dornet/CSpectraAccess.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "tavri/ms/importer/dornet/scanNumbers.h"

namespace XOVA::MALDIImg {

namespace {

// The library's C interface: the reader object starts with a pointer to a table of 36
// function pointers, each taking the object first; records have fixed byte offsets.
using OxraAnyFunction = void (*)();

// Only the first pointer of the library's object is described here; the object is created and
// deleted by the library and must not be copied or sized by this type.
struct OxraReaderObject {
  const OxraAnyFunction* table;
};

// The library reads this by byte offset, so order and types of the members must stay as they are.
// After the one-byte first member come three bytes of padding, which puts mode at 4; the assertion
// below stops the build if a compiler lays it out otherwise.
struct OxraOptionsRecord {
  std::uint8_t useProcessed;
  std::int32_t mode;
  double libraryFactor;
  std::uint8_t libraryFlag;
};
static_assert(offsetof(OxraOptionsRecord, mode) == 4 && offsetof(OxraOptionsRecord, libraryFactor) == 8 &&
              offsetof(OxraOptionsRecord, libraryFlag) == 16);

struct OxraSpectrumInfoRecord {
  double low;
  double high;
  std::int32_t points;
};
static_assert(offsetof(OxraSpectrumInfoRecord, high) == 8 && offsetof(OxraSpectrumInfoRecord, points) == 16);

// The 32-bit point count at offset 16 is followed by four bytes of padding, so the next double
// starts at 24 and not at 20.
struct OxraSetupRecord {
  double low;
  double high;
  std::int32_t points;
  double one;
  double zero;
};
static_assert(offsetof(OxraSetupRecord, points) == 16 && offsetof(OxraSetupRecord, one) == 24 &&
              offsetof(OxraSetupRecord, zero) == 32);

// count, then from offset 8 count pointers to the names.
struct OxraSpotListRecord {
  std::int32_t count;
};
// The count takes bytes 0 to 3; the name pointers start at 8, where a 64-bit pointer is aligned.
constexpr std::size_t kOxraSpotNamesOffset = 8;

using OxraCreateReader = bool (*)(int, void**);
using OxraDeleteReader = void (*)(void*);
using OxraVersion = std::int32_t (*)(void*);
using OxraInitialise = bool (*)(void*);
using OxraSetOptions = bool (*)(void*, const OxraOptionsRecord*, std::int32_t);
using OxraOpenDataSet = bool (*)(void*, const char*, const char*);
using OxraGetSpectrumInfo = bool (*)(void*, const char*, const char*, double, OxraSpectrumInfoRecord*);
using OxraConfigure = bool (*)(void*, const OxraSetupRecord*);
using OxraReadSpectrum = bool (*)(void*, const char*, const char*, double, std::int32_t, std::int32_t, std::int32_t*,
                                  double*, double*);
using OxraGetSpotList = bool (*)(void*, OxraSpotListRecord**);
using OxraFreeSpotList = void (*)(void*, OxraSpotListRecord*);

// The numbers are positions in the library's table and part of its binary interface: with 8-byte
// pointers, slot 20 lies 160 bytes into the table. A wrong number would call another function with
// the wrong arguments.
enum OxraSlot {
  kOxraVersion = 0,
  kOxraInitialise = 1,
  kOxraSetOptions = 4,
  kOxraOpenDataSet = 5,
  kOxraGetSpectrumInfo = 8,
  kOxraConfigure = 9,
  kOxraReadSpectrum = 20,
  kOxraGetSpotList = 23,
  kOxraFreeSpotList = 24,
};

// The function in the slot; null when the library left the slot empty.
template <typename Function>
Function oxraFunction(void* reader, OxraSlot slot) {
  // The reader itself is not checked for null here, so each public method tests reader_ before it
  // gets this far.
  const auto* table = static_cast<const OxraReaderObject*>(reader)->table;
  return table == nullptr ? nullptr : reinterpret_cast<Function>(table[slot]);
}

// Calls a slot that answers bool; an empty slot answers false.
template <typename Function, typename... Arguments>
bool oxraCall(void* reader, OxraSlot slot, Arguments... arguments) {
  // The argument types are deduced at the call and converted to the slot's signature only here, so
  // a caller passes exact widths such as std::int32_t(1).
  const auto function = oxraFunction<Function>(reader, slot);
  return function != nullptr && function(reader, arguments...);
}

// Both ends are accepted. A reader without a version function counts as version 0 and is therefore
// refused.
constexpr std::int32_t kOxraFirstVersion = 1026;
constexpr std::int32_t kOxraLastVersion = 65535;

}  // namespace

CSpectraAccess::~CSpectraAccess() { unloadLibrary(); }

void CSpectraAccess::getParameters(tavri::ms::importer::dornet::ReaderParameters& parameters) const {
  parameters = parameters_;
}

std::string CSpectraAccess::getSpotName(std::uint64_t index) const {
  return index < spotNames_.size() ? spotNames_[index] : std::string();
}

// reader_ is set only after creation, version check and initialisation have all succeeded, so a
// non-null reader_ means a usable reader to the other methods.
bool CSpectraAccess::loadLibrary() {
  if (module_.isLoaded() && reader_ != nullptr) return true;
  reset();
  if (!module_.load(kLibraryFileName, kLibraryOverride)) return false;
  const auto create = reinterpret_cast<OxraCreateReader>(module_.findSymbol("CreateReader"));
  void* object = nullptr;
  if (create != nullptr && create(0, &object) && object != nullptr) {
    const auto version = oxraFunction<OxraVersion>(object, kOxraVersion);
    const std::int32_t number = version ? version(object) : 0;
    if (number >= kOxraFirstVersion && number <= kOxraLastVersion && oxraCall<OxraInitialise>(object, kOxraInitialise)) {
      reader_ = object;
      return true;
    }
  }
  // A refused reader is deleted before its library goes, so nothing of it is left behind.
  const auto destroy = reinterpret_cast<OxraDeleteReader>(module_.findSymbol("DeleteReader"));
  if (object != nullptr && destroy != nullptr) destroy(object);
  module_.release();
  return false;
}

// Closing first also empties the spot names, so setUseAllSpots has to be called again after each
// opening. When opening fails, no directory, name or spot is left from the earlier data set.
bool CSpectraAccess::openDataSet(const std::string& directory, const std::string& name) {
  if (reader_ == nullptr) return false;
  closeDataSet();
  const bool opened = oxraCall<OxraOpenDataSet>(reader_, kOxraOpenDataSet, directory.c_str(), name.c_str());
  if (opened) {
    dataDirectory_ = directory;
    dataName_ = name;
    needsSetup_ = true;
  }
  return opened;
}

// The parameters are kept even if the library then refuses them, and the next read configures the
// library anew because needsSetup_ is set.
bool CSpectraAccess::setParameters(const tavri::ms::importer::dornet::ReaderParameters& parameters) {
  if (reader_ == nullptr) return false;
  parameters_ = parameters;
  needsSetup_ = true;
  const OxraOptionsRecord options{static_cast<std::uint8_t>(parameters.useProcessed),
                                  parameters.alternateMode ? 2 : 0, parameters.libraryFactor,
                                  static_cast<std::uint8_t>(parameters.libraryFlag)};
  return oxraCall<OxraSetOptions>(reader_, kOxraSetOptions, &options, std::int32_t(1));
}

// The old names are dropped before anything can fail, so after a false result there are no spots.
// A null list from a successful call counts as an empty one.
bool CSpectraAccess::setUseAllSpots() {
  spotNames_.clear();
  needsSetup_ = true;
  if (reader_ == nullptr) return false;
  OxraSpotListRecord* list = nullptr;
  if (!oxraCall<OxraGetSpotList>(reader_, kOxraGetSpotList, &list)) return false;
  if (list != nullptr) {
    const std::int32_t count = std::max(list->count, std::int32_t(0));
    const auto* names = reinterpret_cast<const char* const*>(reinterpret_cast<const unsigned char*>(list) +
                                                               kOxraSpotNamesOffset);
    spotNames_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      const char* name = names[i];
      // A null name becomes an empty string instead of being skipped, which keeps each index equal
      // to the position in the library's list.
      spotNames_.emplace_back(name != nullptr ? name : "");
    }
  }
  // The names have been copied by now, so the list can go back to the library; its pointers must
  // not be used after this.
  if (const auto release = oxraFunction<OxraFreeSpotList>(reader_, kOxraFreeSpotList)) release(reader_, list);
  return true;
}

void CSpectraAccess::closeDataSet() {
  // Two empty names close whatever the library has open.
  if (reader_ != nullptr) oxraCall<OxraOpenDataSet>(reader_, kOxraOpenDataSet, "", "");
  reset();
}

// Forgets only what belongs to a data set. The reader, the parameters and maxPoints_ are kept, so
// another data set can be opened without loading again.
void CSpectraAccess::reset() {
  dataDirectory_.clear();
  dataName_.clear();
  spotNames_.clear();
  countA_ = 1;
  countB_ = 1;
}

// The order matters: closing needs the reader, and deleting the reader runs code inside the
// library, so the module is released last.
void CSpectraAccess::unloadLibrary() {
  closeDataSet();
  if (!module_.isLoaded()) return;
  const auto destroy = reinterpret_cast<OxraDeleteReader>(module_.findSymbol("DeleteReader"));
  if (destroy != nullptr && reader_ != nullptr) destroy(reader_);
  reader_ = nullptr;
  module_.release();
}

// All three results stay -1 unless the index is valid and three numbers are found. For
// "0_R1X20Y30" the prefix "0_" and the "R" are removed, and "1X20Y30" is scanned with X and Y as
// the separators.
void CSpectraAccess::parseSpotName(std::uint64_t index, int& area, int& x, int& y) const {
  area = x = y = -1;
  if (index >= spotNames_.size()) return;
  std::string name = spotNames_[index];
  if (name.compare(0, 2, "0_") == 0) name.erase(0, 2);
  if (name.empty() || name[0] != 'R') return;
  std::int32_t parsed[3] = {};
  if (tavri::ms::importer::dornet::scanInt32s(name.substr(1), "XY", {&parsed[0], &parsed[1], &parsed[2]}) != 3) return;
  area = parsed[0];
  x = parsed[1];
  y = parsed[2];
}

int CSpectraAccess::getSpotX(std::uint64_t index) const {
  int area = 0, x = 0, y = 0;
  parseSpotName(index, area, x, y);
  return x;
}

int CSpectraAccess::getSpotY(std::uint64_t index) const {
  int area = 0, x = 0, y = 0;
  parseSpotName(index, area, x, y);
  return y;
}

void CSpectraAccess::getCounts(int& a, int& b) const {
  a = countA_;
  b = countB_;
}

// Expects a non-null reader_, which readSpectrum has checked. needsSetup_ is cleared only at the
// end, so a failed setup is tried again at the next read.
bool CSpectraAccess::configure(const std::string& spotName) {
  OxraSpectrumInfoRecord info{};
  if (!oxraCall<OxraGetSpectrumInfo>(reader_, kOxraGetSpectrumInfo, spotName.c_str(), "1", 0.0, &info)) return false;
  // The capacity only grows: it starts at 1000000, and a spectrum reporting 1500000 points raises
  // it for the later reads too.
  maxPoints_ = std::max(maxPoints_, info.points);
  // Both bounds 0: each spectrum's own range.
  const bool ownRange = parameters_.massLow == 0.0 && parameters_.massHigh == 0.0;
  // Without a fixed point count at least 2 points are requested, so a pointCount of 0 is passed as
  // 2; a fixed count is passed unchanged.
  const OxraSetupRecord setup{ownRange ? info.low : parameters_.massLow, ownRange ? info.high : parameters_.massHigh,
                              parameters_.fixedPointCount ? parameters_.pointCount
                                                          : std::max(parameters_.pointCount, std::int32_t(2)),
                              1.0, 0.0};
  if (!oxraCall<OxraConfigure>(reader_, kOxraConfigure, &setup)) return false;
  needsSetup_ = false;
  return true;
}

bool CSpectraAccess::readSpectrum(std::uint64_t index, std::vector<double>& masses, std::vector<double>& intensities,
                                  bool) {
  if (reader_ == nullptr || index >= spotNames_.size()) return false;
  const auto& name = spotNames_[index];
  if (needsSetup_ && !configure(name)) return false;
  // A negative fixed point count becomes 0; the extra element in each buffer below then still
  // gives the library a valid pointer.
  const std::int32_t capacity = std::max(parameters_.fixedPointCount ? parameters_.pointCount : maxPoints_, std::int32_t(0));
  // Not zeroed: the library writes what it reports, and the arrays can be large.
  const std::unique_ptr<double[]> massBuffer(new double[static_cast<std::size_t>(capacity) + 1]);
  const std::unique_ptr<double[]> intensityBuffer(new double[static_cast<std::size_t>(capacity) + 1]);
  std::int32_t count = 1;
  const std::int32_t flags = parameters_.fixedPointCount ? 16 : 0;
  if (!oxraCall<OxraReadSpectrum>(reader_, kOxraReadSpectrum, name.c_str(), "1", 0.0, flags, capacity, &count,
                                  massBuffer.get(), intensityBuffer.get())) {
    return false;
  }
  // A count beyond the arrays is the library's fault; only what fits was written.
  const auto size = static_cast<std::size_t>(std::clamp(count, std::int32_t(0), capacity));
  masses.assign(massBuffer.get(), massBuffer.get() + size);
  intensities.assign(intensityBuffer.get(), intensityBuffer.get() + size);
  return true;
}

}  // namespace XOVA::MALDIImg
