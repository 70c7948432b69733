#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/ISpectraAccess.h"
#include "tavri/ms/importer/dornet/ReaderParameters.h"
#include "tavri/platform/SharedLibrary.h"

namespace XOVA::MALDIImg {

/// Owns the outside raw reader library and its reader object, keeps the spot names of the open
/// data set and the reading parameters, and turns spot indices into library calls. Failures
/// are false results; nothing is thrown. Without the library every operation fails.
class CSpectraAccess : public ISpectraAccess {
public:
  /// The library's file and the environment variable that names another file to load instead.
  static constexpr const char* kLibraryFileName = "libspectrumreaderoxra.so";
  static constexpr const char* kLibraryOverride = "TAVRI_OXRA_READER_LIBRARY";

  CSpectraAccess() = default;
  /// Closes the data set, deletes the reader object and releases the library.
  ~CSpectraAccess() override;
  CSpectraAccess(const CSpectraAccess&) = delete;
  CSpectraAccess& operator=(const CSpectraAccess&) = delete;

  void getParameters(tavri::ms::importer::dornet::ReaderParameters& parameters) const override;
  std::uint64_t getSpotCount() const override { return spotNames_.size(); }
  std::string getSpotName(std::uint64_t index) const override;
  bool readSpectrum(std::uint64_t index, std::vector<double>& masses, std::vector<double>& intensities,
                    bool compact) override;
  int getSpotX(std::uint64_t index) const override;
  int getSpotY(std::uint64_t index) const override;
  void parseSpotName(std::uint64_t index, int& area, int& x, int& y) const override;
  int getCountA() const override { return countA_; }
  int getCountB() const override { return countB_; }
  void getCounts(int& a, int& b) const override;

  /// Loads the library and creates its reader; keeps both only for a reader of version 1026 to
  /// 65535 that initialises. True at once when both are there already.
  bool loadLibrary();
  /// Closes the open data set first; on success the library must be configured again.
  bool openDataSet(const std::string& directory, const std::string& name);
  /// Keeps the parameters and hands them to the library; false without a reader.
  bool setParameters(const tavri::ms::importer::dornet::ReaderParameters& parameters);
  /// Takes the spot list of the open data set, in the library's order.
  bool setUseAllSpots();
  void closeDataSet();
  void reset();
  void unloadLibrary();

private:
  bool configure(const std::string& spotName);

  tavri::platform::SharedLibrary module_;
  void* reader_ = nullptr;
  std::string dataDirectory_;
  std::string dataName_;
  std::vector<std::string> spotNames_;
  bool needsSetup_ = true;
  std::int32_t countA_ = 1;
  std::int32_t countB_ = 1;
  std::int32_t maxPoints_ = 1000000;
  tavri::ms::importer::dornet::ReaderParameters parameters_;
};

}  // namespace XOVA::MALDIImg
