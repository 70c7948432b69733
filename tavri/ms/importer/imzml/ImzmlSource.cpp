/*
 * Serves one imzML document and its binary file as an import source. The constructor works as a
 * chain: the document's structure is checked first, so that later steps may use positions and
 * lengths without testing them, then offsets are repaired and the array layout is checked, and
 * after that come digest, UUID, region, meta information, overview image and mass axis. The
 * read-ahead starts last, so spectra requested before that come straight from the file. Afterwards
 * readSpectrum asks the read-ahead first and falls back to readArrays, the routine that the
 * read-ahead also uses to decode a spot. A digest taken beside the reading is compared in
 * finishReading.
 */
#include "tavri/ms/importer/imzml/ImzmlSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tavri/ms/images/IntensityImage.h"
#include "tavri/ms/importer/MassAxesIterator.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/scanMassAxes.h"
#include "tavri/ms/importer/imzml/BinaryDataReading.h"
#include "tavri/ms/importer/imzml/FileDigest.h"
#include "tavri/ms/importer/imzml/FileDigests.h"
#include "tavri/ms/importer/imzml/ImzmlReadAhead.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/renderImageToBytes.h"
#include "tavri/platform/FiniteValues.h"
#include "tavri/platform/ReadOnlyFile.h"
#include "tavri/platform/SystemMemory.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/HsvColor.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::imzml {

namespace {

// Serves twice: as the smallest acceptable size of the binary file and as the lowest offset at
// which an array may begin.
constexpr std::uint64_t kImzmlSourceUuidBytes = 16;

// Paths are held as UTF-8 here, while the filesystem path is built from the local 8-bit form,
// hence the conversion in both directions. "/data/run1.imzML" gives "run1", which becomes the name
// of the source, its region and its overview image.
std::string imzmlSourceStem(const std::string& path) {
  return utils::local8BitToUtf8(std::filesystem::path(utils::utf8ToLocal8Bit(path)).stem().string());
}

std::string imzmlSourceFileName(const std::string& path) {
  return utils::local8BitToUtf8(std::filesystem::path(utils::utf8ToLocal8Bit(path)).filename().string());
}

/// Two lower-case hexadecimal digits per byte.
std::string imzmlSourceHex(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    // High half first: the byte 0xAF yields 10 and 15, so "af". Lower case matters, because
    // isDeclaredDigest compares with a lower-cased declaration.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

/// Six significant digits with a decimal point whatever the process locale.
std::string imzmlSourceNumber(double value) {
  std::ostringstream text;
  // The global locale could otherwise put a comma or digit grouping into the meta information and
  // error texts.
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

// Presupposes a document with a file description and file content; neither is tested here.
const FileContent& imzmlSourceFileContent(const MzML& model) { return *model.fileDescription()->fileContent(); }

// Declared bounds are often written with fewer digits than the array holds.
constexpr double kImzmlSourceBoundTolerance = 1e-4;

// Where one array of the binary file lies, for the check that no two share bytes.
struct ImzmlSourceArrayBytes {
  // The range is half open: end is the first byte behind the array, so an array may begin exactly
  // where another ends.
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t spectrum;
  bool mz;
};

const char* imzmlSourceArrayName(bool mz) { return mz ? "m/z array" : "intensity array"; }

// Index and value of the first value that is not finite; none when all are.
template <typename T>
std::optional<std::pair<std::size_t, T>> imzmlSourceFirstNotFinite(const std::vector<T>& values) {
  // The usual case ends here. The search for the position runs after a failed test, which is why
  // its result can be dereferenced without comparing it with end().
  if (platform::allFinite(values.data(), values.size())) return std::nullopt;
  const auto found = std::find_if(values.begin(), values.end(), [](T value) { return !std::isfinite(value); });
  return std::make_pair(static_cast<std::size_t>(found - values.begin()), *found);
}

}  // namespace

// The order of the steps matters, because later ones rely on what earlier ones refused or
// corrected. Problems that make the data unusable throw; a failed digest check returns early, and
// a missing checksum or a different UUID merely warns.
ImzmlSource::ImzmlSource(const MzML& model, const std::string& ibdPath, Callback& callback, DigestCheck digestCheck)
    : Source(imzmlSourceStem(model.filePath())), imzmlPath_(model.filePath()), ibdPath_(ibdPath), model_(model) {
  try {
    ibd_ = std::make_unique<platform::ReadOnlyFile>(utils::utf8ToLocal8Bit(ibdPath));
  } catch (const std::system_error& e) {
    throw InvalidImzmlException("Unable to open ibd file: " + ibdPath + " (" + e.code().message() + ")");
  }
  // Must come before the loop below: it guarantees at least one spectrum and positions from 1 to
  // kMaxPosition. That makes kMaxPosition a valid start for the minimum and keeps the sum of two
  // rows at or below 2^32.
  checkStructure();
  std::uint64_t smallestRow = kMaxPosition;
  std::uint64_t largestRow = 0;
  for (const auto& spectrum : model_.spectra()) {
    smallestRow = std::min(smallestRow, *spectrum.scan().positionY());
    largestRow = std::max(largestRow, *spectrum.scan().positionY());
  }
  // With file rows 3 to 10 the sum is 13, so gridRow turns row 3 into 10 and row 10 into 3. The
  // set of occupied rows keeps its limits and only the direction flips.
  mirroredRows_ = smallestRow + largestRow;
  // Writers of binary files above 4 GiB may have written offsets modulo 2^32. Below that size
  // an offset that goes backwards is legal and must stay as written.
  if (ibd_->size() > (std::uint64_t{1} << 32)) {
    unwrapExternalOffsets(model_);
  }
  // Runs after the unwrapping, since offsets reduced modulo 2^32 could appear to overlap or to lie
  // inside the UUID.
  checkArrayLayout();

  callback.status(0, 0, "Reading " + imzmlPath_);
  if (!imzmlSourceFileContent(model_).hasChecksum()) {
    callback.warning("The provided imzML file does not provide a hash value. Unable to check file integrity.");
  } else if (digestCheck == DigestCheck::BesideTheRead) {
    // Nothing is computed yet. startReadAhead passes this object the bytes as they are read, and
    // finishReading compares the result.
    digest_ = std::make_unique<FileDigest>(declaresMd5() ? FileDigest::Kind::Md5 : FileDigest::Kind::Sha1);
  } else if (!checkIntegrity(callback)) {
    // The read-ahead is not started either, so readSpectrum would go directly to the file, and
    // callback.finished() is not reached.
    return;
  }
  callback.status(0, 0, "Checking IBD File ");
  // A different UUID does not stop the import; the user is warned and construction goes on.
  checkIbdUuid(callback);
  callback.status(0, 0, "Initializing Regions");
  setUpRegion();
  writeMetaInformation();
  massAxis_.type = algorithms::CONSTANT;
  // The first spectrum decides whether an overview is tried at all, so a file whose first spectrum
  // has no total ion current gets no image and no warning. Gaps further on are reported by
  // addTicOverview.
  if (model_.spectra().front().totalIonCurrent()) {
    addTicOverview(callback);
  }
  detectMassAxis(callback);
  // Comes after the steps that need the file for the construction itself, and after digest_ has
  // been set, because the digest hook is chosen when the read-ahead is created.
  startReadAhead();
  callback.finished();
}

// Defined here and not in the header, where the types held by the unique pointers are merely
// declared; deleting them needs their full definitions.
ImzmlSource::~ImzmlSource() = default;

// Establishes what the other methods assume: a binary file long enough for its UUID, at least one
// spectrum, usable pixel sizes, unique positions in range and arrays of equal length. It runs
// before any other use of the model in the constructor.
void ImzmlSource::checkStructure() const {
  if (ibd_->size() < kImzmlSourceUuidBytes) {
    throw InvalidImzmlException("The ibd file " + ibdPath_ + " holds " + std::to_string(ibd_->size()) +
                                " bytes, fewer than the 16 bytes of its UUID.");
  }
  // The run is tested first, so the spectra are not asked for when the document has none.
  if (!model_.run() || model_.spectra().empty()) {
    throw InvalidImzmlException("The imzML file " + imzmlPath_ + " holds no spectra.");
  }
  const auto& settings = model_.scanSettings();
  if (!settings.pixelSizeX() || !settings.pixelSizeY()) {
    throw InvalidImzmlException("The imzML file " + imzmlPath_ + " has no pixel size: commit a configuration first.");
  }
  const auto sizes = {std::make_pair("x", *settings.pixelSizeX()), std::make_pair("y", *settings.pixelSizeY())};
  for (const auto& [axis, size] : sizes) {
    // The raster's transform scales by it: it must be a length.
    if (!(std::isfinite(size) && size > 0.0)) {
      throw InvalidImzmlException(std::string("The pixel size ") + axis + " " + imzmlSourceNumber(size) +
                                  " is not a positive number.");
    }
  }
  const auto& spectra = model_.spectra();
  // Position to the first spectrum there.
  std::unordered_map<std::uint64_t, std::uint64_t> taken;
  taken.reserve(spectra.size());
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    const auto& scan = spectra[k].scan();
    const std::uint64_t x = *scan.positionX();
    const std::uint64_t y = *scan.positionY();
    // A lambda, so that the text is built when a spectrum is refused and not for each accepted
    // one.
    const auto position = [x, y] { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
    if (x == 0 || y == 0) {
      throw InvalidImzmlException(describeSpectrum(k) + ": position " + position() +
                                  " is refused: imzML positions count from 1.");
    }
    // The limit of 2^31 fits in 32 bits, so the key (x << 32) | y below is unique for each
    // position: (1, 2) becomes 0x100000002, while (2, 1) becomes 0x200000001.
    if (x > kMaxPosition || y > kMaxPosition) {
      throw InvalidImzmlException(describeSpectrum(k) + ": position " + position() + " lies beyond " +
                                  std::to_string(kMaxPosition) + ".");
    }
    // Two spectra at one place would be one spot of the project twice.
    const auto [first, inserted] = taken.emplace((x << 32) | y, k);
    // When the key exists, emplace changes nothing and returns the existing entry, so the message
    // can name the earlier spectrum as well as this one.
    if (!inserted) {
      throw InvalidImzmlException("Spectra " + std::to_string(first->second) + " (id \"" + spectra[first->second].id() +
                                  "\") and " + std::to_string(k) + " (id \"" + spectra[k].id() +
                                  "\") share the position " + position());
    }
    const auto mzLength = *spectra[k].mzArray()->externalArrayLength();
    const auto intensityLength = *spectra[k].intensityArray()->externalArrayLength();
    // Values are paired by index, and getSpectrumMassRange reports the count of the m/z array for
    // the whole spectrum, so both lengths must agree.
    if (mzLength != intensityLength) {
      throw InvalidImzmlException(describeSpectrum(k) + ": the m/z array holds " + std::to_string(mzLength) +
                                  " values but the intensity array " + std::to_string(intensityLength) + ".");
    }
  }
}

// Collects the byte ranges of the arrays, sorts them and sweeps once, which needs no comparison of
// each pair. Checks positions alone; whether a range fits into the file shows when it is read.
void ImzmlSource::checkArrayLayout() const {
  // Arrays come in any order: sorted by their first byte, each must start after every earlier
  // one ended. Spectra of a continuous file share one m/z array; sharing is allowed only there.
  const auto& spectra = model_.spectra();
  std::vector<ImzmlSourceArrayBytes> arrays;
  arrays.reserve(2 * spectra.size());
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    for (const bool mz : {true, false}) {
      const auto& array = mz ? *spectra[k].mzArray() : *spectra[k].intensityArray();
      const std::uint64_t offset = *array.externalOffset();
      const std::uint64_t length = *array.externalEncodedLength();
      if (length == 0) continue;  // holds nothing; refused when it is read
      // Offset 15 is refused and 16 is the first one accepted.
      if (offset < kImzmlSourceUuidBytes) {
        throw InvalidImzmlException(describeSpectrum(k) + ": the " + imzmlSourceArrayName(mz) + " at offset " +
                                    std::to_string(offset) + " lies inside the 16 UUID bytes of the ibd file.");
      }
      // An end past the file's is refused when the array is read; here it only must not wrap.
      const std::uint64_t end = length > UINT64_MAX - offset ? UINT64_MAX : offset + length;
      // The spectrum index and kind travel with the range, because sorting loses the order of the
      // document and the error text needs both.
      arrays.push_back({offset, end, k, mz});
    }
  }
  // Ordering equal starts by their end puts identical ranges next to each other, as the sweep
  // needs to recognise a shared m/z array.
  std::sort(arrays.begin(), arrays.end(), [](const ImzmlSourceArrayBytes& a, const ImzmlSourceArrayBytes& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  });
  // Points into the vector, which must therefore not be changed during the sweep.
  const ImzmlSourceArrayBytes* reaching = nullptr;  // the array reaching furthest so far
  for (const auto& array : arrays) {
    if (reaching != nullptr) {
      // Two m/z arrays count as shared when both their begin and their end are the same. An m/z
      // range that overlaps another partly, or an intensity array on the same bytes, is refused.
      const bool shared = array.mz && reaching->mz && array.begin == reaching->begin && array.end == reaching->end;
      // After an array with bytes 16 to 116, one beginning at 116 passes and one beginning at 100
      // is refused.
      if (!shared && array.begin < reaching->end) {
        const auto bytes = [](const ImzmlSourceArrayBytes& a) {
          return " (bytes " + std::to_string(a.begin) + " to " + std::to_string(a.end) + ")";
        };
        throw InvalidImzmlException(describeSpectrum(array.spectrum) + ": the " + imzmlSourceArrayName(array.mz) +
                                    bytes(array) + " overlaps the " + imzmlSourceArrayName(reaching->mz) + " of " +
                                    describeSpectrum(reaching->spectrum) + bytes(*reaching) + ".");
      }
    }
    // A shared array does not reach further, so the pointer stays on the equal range it already
    // has.
    if (reaching == nullptr || array.end > reaching->end) reaching = &array;
  }
}

bool ImzmlSource::declaresMd5() const {
  // An empty declaration beside a filled one is no digest: the one that is given is checked.
  const auto& md5 = imzmlSourceFileContent(model_).md5();
  return md5 && !md5->empty();
}

// Chooses the declared text with the same test that selected the algorithm, so MD5 is never
// compared with SHA-1. Lower-casing the declaration lets one written in capitals match.
bool ImzmlSource::isDeclaredDigest(const std::vector<unsigned char>& computed) const {
  const auto& content = imzmlSourceFileContent(model_);
  const auto& declared = declaresMd5() ? content.md5() : content.sha1();
  return utils::toLowerCase(declared.value_or("")) == imzmlSourceHex(computed);
}

std::string ImzmlSource::failedDigestText() const {
  return "File integrity check failed. The .idb file (" + imzmlSourceFileName(ibdPath_) +
         ") has not been correctly transfered.";
}

// Reads the binary file by its path, separately from ibd_. A mismatch goes to the callback and
// returns false, on which the constructor stops.
bool ImzmlSource::checkIntegrity(Callback& callback) const {
  callback.status(0, 0, "Checking file integrity. This may take some time.");
  if (!isDeclaredDigest(declaresMd5() ? fileMd5(ibdPath_) : fileSha1(ibdPath_))) {
    callback.error(failedDigestText());
    return false;
  }
  return true;
}

bool ImzmlSource::finishReading(Callback& callback) {
  // With a digest present, construction has either thrown or reached startReadAhead, so readAhead_
  // may be used below without a test.
  if (!digest_ || digestChecked_) return true;
  try {
    // A cancelled wait returns before digestChecked_ is set, so a later call takes up the check
    // again.
    if (!readAhead_->finishDigest([&callback] { return callback.isCancelled(); })) return false;
  } catch (const std::exception&) {
    throw InvalidImzmlException("Unable to read file: " + ibdPath_);
  }
  // Set before the comparison, so that finish() is called once even when the comparison throws.
  digestChecked_ = true;
  if (!isDeclaredDigest(digest_->finish())) throw InvalidImzmlException(failedDigestText());
  return true;
}

void ImzmlSource::checkIbdUuid(Callback& callback) const {
  Uuid found{};
  // checkStructure has already refused a file too short for its UUID.
  ibd_->readAt(0, found.size(), found.data());
  const Uuid& expected = *imzmlSourceFileContent(model_).uuid();
  if (found != expected) {
    callback.warning("Ibd file is not correct for given imzMl file. UUIDs do not match, found " + uuidToString(found) +
                     " expected " + uuidToString(expected));
  }
}

// Builds one rectangle around the spot centres in world coordinates and assigns it all spots.
// Positions without a spectrum may lie inside the rectangle; they add no spot.
void ImzmlSource::setUpRegion() {
  const TransformMatrix transform = getRasterTransform(0);
  double minX = std::numeric_limits<double>::max();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  // Half a pixel around the spot centres, the x size in both directions.
  const double h = *model_.scanSettings().pixelSizeX() / 2.0;
  const auto& spectra = model_.spectra();
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    const auto& scan = spectra[k].scan();
    const auto point = multiplyTransform(
        transform,
        math::homogeneousPoint(static_cast<double>(*scan.positionX()), static_cast<double>(gridRow(*scan.positionY())),
                               0.0));
    // The outline's corners lie half a pixel further out than the spot centres.
    for (const double coordinate : {point(0) - h, point(0) + h, point(1) - h, point(1) + h}) {
      // Tested for each spectrum before the extremes are taken, so the message can name the
      // spectrum that lies too far out.
      if (!PolygonSet::isWithinCoordinateRange(coordinate)) {
        throw InvalidImzmlException(describeSpectrum(k) + ": position (" + std::to_string(*scan.positionX()) + ", " +
                                    std::to_string(*scan.positionY()) + ") with pixel size " +
                                    imzmlSourceNumber(transform(0, 0)) + " x " + imzmlSourceNumber(transform(1, 1)) +
                                    " lies beyond the coordinate range of outlines.");
      }
    }
    minX = std::min(minX, point(0));
    maxX = std::max(maxX, point(0));
    minY = std::min(minY, point(1));
    maxY = std::max(maxY, point(1));
  }
  PolygonSet outline;
  // With a pixel size of 50 and columns 1 to 3, the centres run from 50 to 150 and the outline
  // from 25 to 175. The first corner is repeated to close the ring.
  outline.addPolygon({{minX - h, minY - h}, {maxX + h, minY - h}, {maxX + h, maxY + h}, {minX - h, maxY + h},
                      {minX - h, minY - h}});
  outline.setOrientation(0, true);

  auto region = std::make_shared<Region>(getName(), outline, std::vector<std::shared_ptr<Region>>{});
  region->setColor(utils::toHexColor(utils::colorFromName(getName())));
  std::set<SpotId> spots;
  for (SpotId spot = 0; spot < getNumberOfSpectra(); ++spot) {
    // The spots arrive in rising order, so the hint at the end spares the search for each
    // insertion.
    spots.insert(spots.end(), spot);
  }
  region->setSpots(spots);
  regions_ = {region};
}

// Describes the data set by its first spectrum: representation and polarity are taken from there
// and not compared with the others. Each enterGroup needs its leaveGroup, or later values would
// land in the wrong group.
void ImzmlSource::writeMetaInformation() {
  const auto& first = model_.spectra().front();
  const std::string representation =
      first.representationType() ? toString(*first.representationType()) : toString(RepresentationType::notSpecified);
  const auto& binaryType = imzmlSourceFileContent(model_).ibdBinaryType();

  metaInformation_.setPath("Source/");
  metaInformation_.setValue("Name", "ImzMlSource");
  metaInformation_.setValue("Description", "ImzMl " + representation + " data");
  metaInformation_.setValue("Number of spectra in dataset", std::to_string(getNumberOfSpectra()));
  metaInformation_.setValue("Spot size", imzmlSourceNumber(*model_.scanSettings().pixelSizeX()));

  metaInformation_.enterGroup("FileInformation");
  metaInformation_.setValue("spectrum representation", representation);
  metaInformation_.setValue("ibd binary type", binaryType ? toString(*binaryType) : "N/A");
  metaInformation_.leaveGroup();

  metaInformation_.enterGroup("Spectrum");
  // Polarity is left out when it is not given, whereas a missing binary type is written as "N/A".
  if (first.polarity()) {
    metaInformation_.setValue("scan polarity", toString(*first.polarity()));
  }
  metaInformation_.setValue("spectrum representation", representation);
  metaInformation_.leaveGroup();

  if (model_.softwareList()) {
    metaInformation_.enterGroup("Software");
    // Numbering from 1 gives each entry its own group, "Software 1", "Software 2", so that their
    // equal keys stay apart.
    std::size_t i = 1;
    for (const auto& software : model_.softwareList()->items()) {
      metaInformation_.enterGroup("Software " + std::to_string(i++));
      metaInformation_.setValue("id", software.id());
      metaInformation_.setValue("version", software.version());
      if (software.name()) {
        metaInformation_.setValue("name", *software.name());
      }
      metaInformation_.leaveGroup();
    }
    metaInformation_.leaveGroup();
  }
  if (model_.instrumentConfigurationList()) {
    metaInformation_.enterGroup("Instrument configuration");
    std::size_t i = 1;
    for (const auto& configuration : model_.instrumentConfigurationList()->items()) {
      metaInformation_.enterGroup("Configuration " + std::to_string(i++));
      metaInformation_.setValue("id", configuration.id());
      for (const auto& term : configuration.cvParams()) {
        metaInformation_.setValue(term.name(), term.value());
      }
      metaInformation_.leaveGroup();
    }
    metaInformation_.leaveGroup();
  }
  metaInformation_.setPath("");
}

// Works in two passes: the first checks the totals and finds extent and maximum, the second fills
// the picture. Each early return comes before an image is added, so there is a complete overview
// or none.
void ImzmlSource::addTicOverview(Callback& callback) {
  const auto& spectra = model_.spectra();
  std::uint64_t minX = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t minY = minX;
  std::uint64_t maxX = 0;
  std::uint64_t maxY = 0;
  // Starting at 0 means that totals which are all zero or negative leave the maximum at 0; the
  // scaling below then writes 0 and does not divide by it.
  double maxTic = 0.0;
  for (std::uint64_t k = 0; k < spectra.size(); ++k) {
    const auto& spectrum = spectra[k];
    if (!spectrum.totalIonCurrent()) {
      callback.warning("Not all spectra contain a TIC value.");
      return;
    }
    if (!std::isfinite(*spectrum.totalIonCurrent())) {
      callback.warning(describeSpectrum(k) + ": the total ion current " +
                       imzmlSourceNumber(*spectrum.totalIonCurrent()) +
                       " is not finite; no overview image is made of the total ion currents.");
      return;
    }
    minX = std::min(minX, *spectrum.scan().positionX());
    maxX = std::max(maxX, *spectrum.scan().positionX());
    minY = std::min(minY, *spectrum.scan().positionY());
    maxY = std::max(maxY, *spectrum.scan().positionY());
    maxTic = std::max(maxTic, *spectrum.totalIonCurrent());
  }
  // Positions are at most 2^31, so neither the extent nor the product overflows.
  const std::uint64_t width = maxX - minX + 1;
  const std::uint64_t height = maxY - minY + 1;
  // The limit is 2^26 pixels, so 8192 x 8192 is still accepted. Two spectra far apart can span a
  // huge raster, and this test comes before the matrix is allocated.
  if (width * height > kMaxOverviewPixels) {
    callback.warning("No overview image: the raster of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels exceeds " + std::to_string(kMaxOverviewPixels) + " pixels.");
    return;
  }
  images::IntensityImage::Matrix intensities(width, height);
  // Positions that no spectrum covers keep this 0.
  std::fill(intensities.data().begin(), intensities.data().end(), 0.0);
  // With a maximum of 200, a total of 50 becomes 63.75. Each pixel is written at most once, since
  // checkStructure refused shared positions.
  for (const auto& spectrum : spectra) {
    // 255 is the brightest byte; a negative total counts as none.
    const double scaled = maxTic > 0.0 ? std::max(0.0, *spectrum.totalIonCurrent()) / maxTic * 255.0 : 0.0;
    intensities(*spectrum.scan().positionX() - minX, *spectrum.scan().positionY() - minY) = scaled;
  }
  images::IntensityImage image(intensities);
  image.setColorMap("grayscale");

  // Picture pixel (i, j) has its centre at (i + 1, j + 1), as every source image; its rows run
  // down from the file's first row, which lies highest (grid row maxY, see gridRow).
  TransformMatrix pictureToGrid;
  // Positions start at 1, so the unsigned subtraction cannot wrap. With a first column of 3 the
  // shift is 2, and the first picture centre at 1 lands on column 3.
  pictureToGrid(0, 3) = static_cast<double>(minX - 1);
  pictureToGrid(1, 1) = -1.0;
  // For file rows 2 to 5, gridRow(2) is 5 and the shift is 6: the first picture row, centred at 1,
  // lands on grid row 5 and the last, centred at 4, on grid row 2.
  pictureToGrid(1, 3) = static_cast<double>(gridRow(minY) + 1);
  opticalImages_.emplace_back(getName(), multiplyTransforms(getRasterTransform(0), pictureToGrid),
                              renderImageToBytes(image));
}

// Sets the limits of the project's axis from a scan over the spectra. For centroided data a
// longest peak list of 300 gives 30000 data points; profile data keeps the longest length as it
// is.
void ImzmlSource::detectMassAxis(Callback& callback) {
  callback.status(0, 0, "Checking all " + std::to_string(getNumberOfSpectra()) + " spectra for detecting mass axis.");
  MassAxesIterator axes(*this);
  const MassAxesSummary summary = scanMassAxes(axes, callback);
  massAxis_.minMz = summary.lowestMz;
  massAxis_.maxMz = summary.highestMz;
  massAxis_.type = algorithms::CONSTANT;
  // Centroided spectra are rebinned onto a finer axis than their longest peak list.
  massAxis_.dataPoints = getSpectraType() == 0 ? summary.maxDataPoints * 100 : summary.maxDataPoints;
}

std::uint64_t ImzmlSource::getNumberOfSpectra() const { return model_.spectra().size(); }

ImportedSpectrum ImzmlSource::getSpectrum(SpotId spot) const {
  ImportedSpectrum spectrum;
  readSpectrum(spot, spectrum, true);
  return spectrum;
}

void ImzmlSource::readSpectrum(SpotId spot, ImportedSpectrum& into, bool withMzValues) const {
  const auto& spectra = model_.spectra();
  // readArrays indexes without a check, so the bound is tested here, before the read-ahead or the
  // file is asked.
  if (spot >= spectra.size()) {
    throw std::out_of_range("Spectrum " + std::to_string(spot) + " does not exist: the imzML file holds " +
                            std::to_string(spectra.size()) + " spectra.");
  }
  // The pointer is empty during construction. When take returns false, the spectrum is read
  // directly from the file, which the null block stands for.
  if (readAhead_ && readAhead_->take(spot, withMzValues, into)) return;
  readArrays(spot, into, withMzValues, nullptr);
}

// Decodes one spot and fills in its place. The read-ahead calls it through startReadAhead's
// lambda, so it must not change members of the source. The spot has to exist.
void ImzmlSource::readArrays(SpotId spot, ImportedSpectrum& into, bool withMzValues, const IbdBlock* block) const {
  const Spectrum& spectrum = model_.spectra()[spot];
  // The texts only for a refusal: a spectrum read builds none.
  const auto mzName = [this, spot] { return describeSpectrum(spot) + ", m/z array"; };
  const auto intensityName = [this, spot] { return describeSpectrum(spot) + ", intensity array"; };
  if (withMzValues) {
    readDoubleArray(*ibd_, *spectrum.mzArray(), ArrayName(mzName), into.mzValues, block);
  } else {
    // The caller may reuse the object; without this it would keep the m/z values of an earlier
    // spot.
    into.mzValues.clear();
  }
  readFloatArray(*ibd_, *spectrum.intensityArray(), ArrayName(intensityName), into.intensities, block);
  // Rebinning and every later sum would spread such a value over the whole project.
  if (const auto bad = imzmlSourceFirstNotFinite(into.mzValues)) {
    throw InvalidImzmlException(describeSpectrum(spot) + ": the m/z array holds the value " +
                                imzmlSourceNumber(bad->second) + " at position " + std::to_string(bad->first) +
                                ", which is not finite.");
  }
  if (const auto bad = imzmlSourceFirstNotFinite(into.intensities)) {
    throw InvalidImzmlException(describeSpectrum(spot) + ": the intensity array holds the value " +
                                imzmlSourceNumber(bad->second) + " at position " + std::to_string(bad->first) +
                                ", which is not finite.");
  }
  into.spotName = "Spectrum";
  into.rasterId = 0;
  // The row is mirrored, but the column stays as written, matching the points from which
  // setUpRegion builds the outline.
  into.y = gridRow(*spectrum.scan().positionY());
  into.x = *spectrum.scan().positionX();
}

void ImzmlSource::startReadAhead() {
  // The spectra's arrays are read at the disk's pace on several threads. The m/z array that a
  // continuous file's spectra share lies apart from their intensities: it bounds no batch, and a
  // read that wants it takes it from the file.
  const bool sharedMz = hasCommonMassAxis();
  const auto extentOf = [this, sharedMz](SpotId spot) {
    // Begin and end start at the opposite extremes, so the first array sets both. With m/z at 1000
    // for 400 bytes and intensities at 5000 for 200, the extent is 1000 to 5200 with 600 bytes
    // used; the difference shows the gap.
    ImzmlReadAhead::Extent extent{UINT64_MAX, 0, 0};
    const Spectrum& spectrum = model_.spectra()[spot];
    for (const BinaryDataArray* array : {&*spectrum.mzArray(), &*spectrum.intensityArray()}) {
      if (sharedMz && array == &*spectrum.mzArray()) continue;
      const std::uint64_t offset = array->externalOffset().value_or(0);
      const std::uint64_t length = array->externalEncodedLength().value_or(0);
      extent.begin = std::min(extent.begin, offset);
      extent.end = std::max(extent.end, length > UINT64_MAX - offset ? UINT64_MAX : offset + length);
      // Adds no more than the remaining room, so the sum stops at the largest value and cannot
      // wrap.
      extent.used += std::min(length, UINT64_MAX - extent.used);
    }
    return extent;
  };
  // Calls readArrays and not readSpectrum, which would turn to the read-ahead again.
  const auto readInto = [this](SpotId spot, bool withMzValues, const IbdBlock* block, ImportedSpectrum& into) {
    readArrays(spot, into, withMzValues, block);
  };
  // Half the cores, rounded up, between 2 and 4: one core gives 2 threads, 6 give 3, and 8 or more
  // give 4.
  const unsigned threads = std::clamp((platform::getUsableCoreCount() + 1) / 2, 2U, 4U);
  ImzmlReadAhead::Digest digest;
  // Without a digest the function stays empty, which tells the read-ahead that there is none to
  // feed.
  if (digest_) {
    digest = [this](const unsigned char* bytes, std::size_t count) { digest_->update(bytes, count); };
  }
  readAhead_ = std::make_unique<ImzmlReadAhead>(*ibd_, getNumberOfSpectra(), extentOf, readInto, threads, digest);
}

// The count comes from the array in both cases; the limits come from the declaration when it is
// complete. An index beyond the spectra throws std::out_of_range through at().
SourceMassAxis ImzmlSource::getSpectrumMassRange(std::uint64_t index) const {
  const Spectrum& spectrum = model_.spectra().at(index);
  const auto [count, last, first] =
      arrayBounds(*ibd_, *spectrum.mzArray(), describeSpectrum(index) + ", m/z array");
  // One missing bound is enough to fall back to the array; a single declared bound is neither used
  // nor checked.
  if (!spectrum.lowestObservedMz() || !spectrum.highestObservedMz()) return SourceMassAxis(first, last, count);
  // The declared bounds set the project's axis: they must agree with the array they describe.
  // Which of the two is wrong cannot be told, so a disagreement is refused.
  const double low = *spectrum.lowestObservedMz();
  const double high = *spectrum.highestObservedMz();
  // Taken as minimum and maximum so that an array in falling order is compared correctly.
  const double arrayLow = std::min(first, last);
  const double arrayHigh = std::max(first, last);
  // Relative to the larger end: for an array from 100 to 1000 the tolerance is 0.1, so a declared
  // lowest value of 99.95 passes and 99.8 is refused.
  const double tolerance = kImzmlSourceBoundTolerance * std::max(std::abs(arrayLow), std::abs(arrayHigh));
  const auto check = [&](const std::string& term, double value) {
    const std::string declared = describeSpectrum(index) + ": " + term + " " + imzmlSourceNumber(value);
    // Has to come first: both comparisons below are false for NaN, which would let it through.
    if (!std::isfinite(value)) throw InvalidImzmlException(declared + " is not finite.");
    if (value < arrayLow - tolerance || value > arrayHigh + tolerance) {
      throw InvalidImzmlException(declared + " lies outside its m/z array, which runs from " +
                                  imzmlSourceNumber(arrayLow) + " to " + imzmlSourceNumber(arrayHigh) + ".");
    }
  };
  check("the lowest observed m/z (MS:1000528)", low);
  check("the highest observed m/z (MS:1000527)", high);
  // Both values may lie within the array and still be swapped, which the range check cannot
  // notice.
  if (low > high) {
    throw InvalidImzmlException(describeSpectrum(index) + ": the lowest observed m/z (MS:1000528) " +
                                imzmlSourceNumber(low) + " lies above the highest (MS:1000527) " +
                                imzmlSourceNumber(high) + ".");
  }
  return SourceMassAxis(low, high, count);
}

// A document without a binary type counts as not continuous, so startReadAhead then includes the
// m/z arrays in its extents.
bool ImzmlSource::hasCommonMassAxis() const {
  const auto& binaryType = imzmlSourceFileContent(model_).ibdBinaryType();
  return binaryType && *binaryType == IbdBinaryType::continuous;
}

// Judged by the first spectrum. Any representation other than profile, or none, gives 0, which
// makes detectMassAxis use the finer axis.
int ImzmlSource::getSpectraType() const {
  const auto& representation = model_.spectra().front().representationType();
  return representation && *representation == RepresentationType::profile ? 1 : 0;
}

// Sets the two scales and leaves the other entries as the default matrix has them. The raster
// number is ignored, as the source has a single raster.
TransformMatrix ImzmlSource::getRasterTransform(RasterId) const {
  TransformMatrix transform;
  transform(0, 0) = *model_.scanSettings().pixelSizeX();
  transform(1, 1) = *model_.scanSettings().pixelSizeY();
  return transform;
}

std::pair<std::uint64_t, std::uint64_t> ImzmlSource::getRasterStep(RasterId) const {
  // The cast drops fractions: a pixel size of 12.5 gives a step of 12, while getRasterTransform
  // keeps 12.5.
  return {static_cast<std::uint64_t>(*model_.scanSettings().pixelSizeX()),
          static_cast<std::uint64_t>(*model_.scanSettings().pixelSizeY())};
}

void ImzmlSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

std::string ImzmlSource::describeSpectrum(std::uint64_t index) const {
  // The qualified name is needed because this member hides the free function of the same name. The
  // index must exist; it is not checked here.
  return imzml::describeSpectrum(index, model_.spectra()[index].id());
}

}  // namespace tavri::ms::importer::imzml
