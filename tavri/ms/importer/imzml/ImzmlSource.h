#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/imzml/MzML.h"

namespace tavri::platform {
class ReadOnlyFile;
}

namespace tavri::ms::importer::imzml {

class FileDigest;
class IbdBlock;
class ImzmlReadAhead;

/// The import source of one imzML data set: the parsed and configured document and its binary
/// file, open for reading for the source's life (read piece by piece, never mapped: the
/// process keeps none of its pages). Construction checks the binary file (UUID, and the digest
/// unless it is taken beside the spectra's read), builds one region over all spectra, the meta
/// information, a grey-scale overview from the total ion currents and the mass axis;
/// afterwards spectra are served by their 0-based position in the document.
///
/// imzML counts rows from the top ("top down": row 1 is the first row scanned), while the
/// project's world y grows upward. The source therefore turns file row y into grid row
/// (smallest + largest row of the file) - y: row 1 lies highest, the grid keeps the file's
/// extent, and every later step (regions, views, region files, exports) sees an ordinary raster
/// whose y grows with world y.
class ImzmlSource : public Source {
public:
  /// Positions above this are refused (a "-1" in the document reads as 2^64 - 1).
  static constexpr std::uint64_t kMaxPosition = std::uint64_t{1} << 31;
  /// Above this many pixels the overview is skipped with a warning.
  static constexpr std::uint64_t kMaxOverviewPixels = std::uint64_t{1} << 26;

  /// When the digest the document declares for the binary file is checked.
  enum class DigestCheck {
    /// The construction reads the whole file first and reports a mismatch through its callback.
    AtConstruction,
    /// Taken beside the spectra's read, on the bytes they are read from; finishReading checks it.
    BesideTheRead
  };

  /// The model must carry pixel sizes (a committed configuration). Throws InvalidImzmlException,
  /// naming the spectrum by index and id where one is at fault, for a binary file that cannot
  /// be opened or is shorter than its 16-byte UUID, a document without spectra, a pixel size
  /// that is no positive number, spectra whose arrays differ in length, positions of 0, beyond
  /// kMaxPosition or beyond the coordinate range of outlines, two spectra at one position, an
  /// array inside the UUID bytes or sharing bytes with another one (the m/z array of a
  /// continuous file excepted), and any array that cannot be read while the mass axis is
  /// detected. A failed digest check at construction is reported through the callback's error and
  /// leaves the source without region, image or mass axis.
  ImzmlSource(const MzML& model, const std::string& ibdPath, Callback& callback,
              DigestCheck digestCheck = DigestCheck::AtConstruction);
  ~ImzmlSource() override;

  const std::vector<std::shared_ptr<Region>>& getRegions() const override { return regions_; }
  std::vector<std::shared_ptr<Region>>& getRegions() override { return regions_; }
  const std::vector<SourceOpticalImage>& getOpticalImages() const override { return opticalImages_; }
  std::vector<SourceOpticalImage>& getOpticalImages() override { return opticalImages_; }
  void addOpticalImage(const SourceOpticalImage& image) override { opticalImages_.push_back(image); }

  std::uint64_t getNumberOfSpectra() const override;
  /// Column x as written (1-based), the mirrored grid row of y (see the class), raster 0, spot
  /// name "Spectrum". std::out_of_range for a spot beyond the spectra; InvalidImzmlException
  /// for an array value that is not finite.
  ImportedSpectrum getSpectrum(SpotId spot) const override;
  /// As getSpectrum; the arrays are read straight into the vectors. Safe from several threads.
  /// The spectra of a processed file read one after another are read ahead on threads of the
  /// source (a few batches of a few megabytes).
  void readSpectrum(SpotId spot, ImportedSpectrum& spectrum, bool withMzValues) const override;
  /// From the declared lowest and highest observed m/z when both are there, otherwise from the
  /// first and last value of the m/z array. Declared bounds that are not finite, lie outside
  /// the array's first and last value or in the wrong order are refused (InvalidImzmlException).
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override;
  /// With the digest taken beside the read: waits until it has taken the whole binary file
  /// (reading what no spectrum read) and throws InvalidImzmlException with the construction's
  /// text of a failed check when it differs from the declared one, "Unable to read file: " and
  /// the path when the file cannot be read; false when the callback cancels first. Nothing to
  /// do otherwise.
  bool finishReading(Callback& callback) override;
  /// True for a continuous binary file.
  bool hasCommonMassAxis() const override;
  SourceMassAxis getMassAxisDefinition() const override { return massAxis_; }
  int getSpectraType() const override;
  /// diag(pixel size x, pixel size y, 1, 1) for every raster.
  TransformMatrix getRasterTransform(RasterId raster) const override;
  std::pair<std::uint64_t, std::uint64_t> getRasterStep(RasterId raster) const override;
  std::string getFileName() const override { return imzmlPath_; }
  void accept(SourceVisitor& visitor) const override;

  const MzML& getModel() const { return model_; }

private:
  void checkStructure() const;
  /// Every array lies behind the UUID and shares no byte with another one, except the m/z
  /// array that the spectra of a continuous file share.
  void checkArrayLayout() const;
  bool checkIntegrity(Callback& callback) const;
  /// The declared digest's kind: MD5 when one is given, otherwise SHA-1.
  bool declaresMd5() const;
  /// Whether the computed digest is the declared one.
  bool isDeclaredDigest(const std::vector<unsigned char>& computed) const;
  std::string failedDigestText() const;
  void checkIbdUuid(Callback& callback) const;
  void setUpRegion();
  void writeMetaInformation();
  void addTicOverview(Callback& callback);
  void detectMassAxis(Callback& callback);
  void startReadAhead();
  /// The arrays of an existing spot into the spectrum, from the block where it holds them.
  void readArrays(SpotId spot, ImportedSpectrum& into, bool withMzValues, const IbdBlock* block) const;
  /// "Spectrum <index> (id "<id>")" for error texts.
  std::string describeSpectrum(std::uint64_t index) const;
  /// The grid row of a file row: the file's first row lies highest in the world.
  std::uint64_t gridRow(std::uint64_t positionY) const { return mirroredRows_ - positionY; }

  std::string imzmlPath_;
  std::string ibdPath_;
  MzML model_;
  std::unique_ptr<platform::ReadOnlyFile> ibd_;
  std::vector<std::shared_ptr<Region>> regions_;
  std::vector<SourceOpticalImage> opticalImages_;
  SourceMassAxis massAxis_;
  /// Smallest plus largest row of the file.
  std::uint64_t mirroredRows_ = 0;
  /// The digest taken beside the read until finishReading checks it.
  std::unique_ptr<FileDigest> digest_;
  bool digestChecked_ = false;
  /// Last: its threads read through the members above and stop before they go.
  std::unique_ptr<ImzmlReadAhead> readAhead_;
};

}  // namespace tavri::ms::importer::imzml
