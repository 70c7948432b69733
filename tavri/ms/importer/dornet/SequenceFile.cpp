/*
 * Parses an XML acquisition sequence and works out the geometry that leads from spot grid
 * coordinates through image pixels to world coordinates. The constructor drives it all: a nested
 * reader copies the document into the fields, then a fixed chain of steps derives the common
 * raster step, the registration of the main image, the grid-to-pixel transform and the further
 * images, with later steps using what earlier ones stored. Outlines are read in pixels and moved
 * to world coordinates last, while a pixel copy is kept beside them. The conversion methods
 * afterwards combine the two stored transforms.
 */
#include "tavri/ms/importer/dornet/SequenceFile.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tavri/TavriException.h"
#include "tavri/math/DenseMatrix.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/math/MatrixInversion.h"
#include "tavri/ms/FileBytes.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/dornet/readXmlFile.h"
#include "tavri/ms/importer/dornet/scanNumbers.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void failSequenceFile(const std::string& what) { throw TavriException("Invalid sequence file: " + what); }

std::string sequenceFileText(const XMLCh* text) { return xercesToUtf8(text); }

// Widens char by char, so each one becomes a single UTF-16 unit. That is right for ASCII names,
// which the attribute names passed in here are.
std::u16string sequenceFileName(const char* name) { return std::u16string(name, name + std::char_traits<char>::length(name)); }

// The attribute's text, or nothing when the element has no such attribute.
bool sequenceFileAttribute(const xercesc::DOMElement& element, const char* name, std::string& value) {
  const auto wide = sequenceFileName(name);
  // getAttribute gives an empty string for a missing attribute too, so the node is looked up first
  // to tell absent from empty. On false, value stays untouched.
  if (element.getAttributeNode(wide.c_str()) == nullptr) return false;
  value = sequenceFileText(element.getAttribute(wide.c_str()));
  return true;
}

std::string sequenceFileContent(const xercesc::DOMElement& element) { return sequenceFileText(element.getTextContent()); }

// Visits direct children in document order and skips text, comments and other node kinds.
// Grandchildren are not reached, so a Point inside an Area is seen by readArea and not by the
// top-level dispatch.
template <typename Visit>
void forEachChildElement(const xercesc::DOMElement& parent, Visit visit) {
  for (auto* node = parent.getFirstChild(); node != nullptr; node = node->getNextSibling()) {
    if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
      const auto& element = static_cast<const xercesc::DOMElement&>(*node);
      visit(sequenceFileText(element.getTagName()), element);
    }
  }
}

// Fixed-point outlines and the grid's integer arithmetic need finite numbers of 32-bit size.
bool isSequenceFileCoordinate(double value) { return std::isfinite(value) && std::fabs(value) < 2147483648.0; }

// "%lf,%lf;%lf,%lf": pixel (x1, y1) and world (x2, y2) of one teach point.
void appendTeachPoint(const std::string& text, math::SampleMatrix& pixel, math::SampleMatrix& world) {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  if (scanDoubles(text, ",;,", {&x1, &y1, &x2, &y2}) != 4) failSequenceFile("TeachPoint");
  for (double value : {x1, y1, x2, y2}) {
    if (!isSequenceFileCoordinate(value)) failSequenceFile("TeachPoint");
  }
  // The current column count is the index of the new point. Each call writes just that column, so
  // the resize must keep the earlier ones. Both matrices grow together, and column c of each
  // describes the same teach point.
  const auto column = pixel.size2();
  math::resizeMatrix(pixel, 3, column + 1, true);
  math::resizeMatrix(world, 3, column + 1, true);
  pixel(0, column) = x1;
  pixel(1, column) = y1;
  // The constant third row makes the points homogeneous, which lets teachPointTransform find the
  // translation along with the linear part.
  pixel(2, column) = 1.0;
  world(0, column) = x2;
  world(1, column) = y2;
  world(2, column) = 1.0;
}

// The minimum-norm least-squares solution X (k x 3) of P X = I for P of 3 x k.
math::SampleMatrix teachPointInverse(const math::SampleMatrix& pixel) {
  const std::size_t k = pixel.size2();
  math::SampleMatrix inverse(k, 3);
  // The solver wants at least as many rows as columns: for k > 3 solve the transposed
  // problem, whose solution is the transposed one.
  if (k >= 3) {
    // Taken for k = 3 as well. The transposed matrix is k x 3 and its solution 3 x k, so the copy
    // below swaps the indices to return k x 3.
    math::SampleMatrix transposed;
    math::transposeMatrix(pixel, transposed);
    const auto solution = math::pseudoInvertMatrix(transposed);
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = 0; j < 3; ++j) inverse(i, j) = solution(j, i);
    }
  } else {
    const auto solution = math::pseudoInvertMatrix(pixel);
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = 0; j < 3; ++j) inverse(i, j) = solution(i, j);
    }
  }
  return inverse;
}

// The affine transform that maps the pixel teach points onto the world ones (exactly for three
// in general position), embedded into a 4 x 4 transform of x and y.
TransformMatrix teachPointTransform(const math::SampleMatrix& pixel, const math::SampleMatrix& world) {
  // World points times this inverse give the 3 x 3 transform. Pixels (0,0), (1,0), (0,1) with
  // worlds (10,20), (12,20), (10,17) give the rows (2, 0, 10) and (0, -3, 20), that is x' = 2x +
  // 10 and y' = -3y + 20.
  const auto inverse = teachPointInverse(pixel);
  double t[3][3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t c = 0; c < pixel.size2(); ++c) t[i][j] += world(i, c) * inverse(c, j);
    }
  }
  TransformMatrix m;
  m(0, 0) = t[0][0];
  m(0, 1) = t[0][1];
  m(1, 0) = t[1][0];
  m(1, 1) = t[1][1];
  // The translation moves from column 2 to column 3, because the 4 x 4 form has z in between. The
  // third row of t is not copied.
  m(0, 3) = t[0][2];
  m(1, 3) = t[1][2];
  return m;
}

// An image file from the sequence: only a regular file inside the sequence's folder and below
// the size cap reaches the project, so "../.." or a device cannot smuggle other data in.
ImageRecord readSequenceImage(const std::string& folder, const std::string& path) {
  // Without an "ImageFile" there is no path, which fails as an unreadable file.
  if (path.empty()) return readFileBytes(path);
  const auto local = utils::utf8ToLocal8Bit(path);
  std::error_code error;
  // Both paths are resolved before they are compared, so dot-dot parts and symbolic links count by
  // where they lead and not by how they are spelled.
  const auto root = fs::weakly_canonical(fs::path(utils::utf8ToLocal8Bit(folder)), error);
  if (error) failSequenceFile("No registered image available");
  const auto target = fs::weakly_canonical(fs::path(local), error);
  if (error) failSequenceFile("No registered image available");
  // With root /d/seq, the target /d/other/a.png gives ../other/a.png and is refused by its first
  // part. An empty result means that no relative path exists, and a single dot is the folder
  // itself.
  const auto relative = target.lexically_relative(root);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") failSequenceFile("No registered image available");
  if (!fs::exists(target, error)) return readFileBytes(local);
  // file_size returns the largest possible value on failure, so an error there already exceeds the
  // cap.
  if (!fs::is_regular_file(target, error) || fs::file_size(target, error) > SequenceFile::kMaxImageFileSize || error) {
    failSequenceFile("No registered image available");
  }
  return readFileBytes(local);
}

}  // namespace

// Copies the document into the given SequenceFile, element by element in document order. The order
// matters: readArea consults preparationMode_ as it stands at that moment, so a Preparation
// element affects just the areas that follow it.
class SequenceFile::DocumentReader {
public:
  // Derives the folder from filePath_, so that field must be set before the reader is built.
  explicit DocumentReader(SequenceFile& file) : file_(file), folder_(fs::path(file.filePath_).parent_path().string()) {}

  void read(const xercesc::DOMElement& root) {
    forEachChildElement(root, [this](const std::string& name, const xercesc::DOMElement& element) {
      // Called just in the branches that need it, because getTextContent joins the text of all
      // descendants, which an Area or ROI has no use for.
      const auto text = [&element] { return sequenceFileContent(element); };
      if (name == "ImageFile") {
        // Key 0 stands for the main image here and in both teach point maps.
        file_.imageFiles_[0] = inFolder(text());
      } else if (name == "PulsedriveRunVersion") {
        file_.runVersion_ = text();
      } else if (name == "Method") {
        file_.method_ = text();
      } else if (name == "BaseGeometry") {
        file_.baseGeometry_ = text();
      } else if (name == "TeachPoint") {
        appendTeachPoint(text(), file_.pixelTeachPoints_[0], file_.worldTeachPoints_[0]);
      } else if (name == "ParentMass") {
        scanDoubles(text(), "", {&file_.parentMass_});
      } else if (name == "SpotDia") {
        std::uint32_t diameter = 0;
        // The local variable leaves spotDiameter_ as it was unless a number is scanned. A diameter
        // of 0 is handled as a case of its own in computeRasterToPixel.
        if (scanUint32(text(), diameter) == 1) file_.spotDiameter_ = diameter;
      } else if (name == "ReferencePoint") {
        scanDoubles(text(), ",", {&file_.referencePoint_.x, &file_.referencePoint_.y});
      } else if (name == "Preparation") {
        readPreparation(element);
      } else if (name == "CoRegistration") {
        readCoRegistration(element);
      } else if (name == "Area") {
        readArea(element);
      } else if (name == "ROI") {
        readRoi(element);
      }
    });
  }

private:
  // The text is always taken relative to the sequence's folder.
  std::string inFolder(const std::string& text) const { return folder_ + "/" + text; }

  void readPreparation(const xercesc::DOMElement& element) {
    std::string mode;
    if (!sequenceFileAttribute(element, "Mode", mode)) {
      throw TavriException("Invalid qsx file: Preparation tag has no Mode child");
    }
    // Any text other than 1 or 2, an empty one included, counts as mode 0.
    file_.preparationMode_ = mode == "1" ? 1 : mode == "2" ? 2 : 0;
  }

  void readCoRegistration(const xercesc::DOMElement& element) {
    // Key 0 belongs to the main image, and size() + 1 cannot be 0 here. With just the main image
    // read so far, the key is 2.
    const ImageKey key = file_.imageFiles_.size() + 1;
    bool hasType = false;
    bool singleImage = false;
    // The type is settled in a pass of its own, because a CoRegType may stand after the images and
    // points it decides about.
    forEachChildElement(element, [&](const std::string& name, const xercesc::DOMElement& child) {
      if (name != "CoRegType") return;
      hasType = true;
      singleImage = singleImage || sequenceFileContent(child) == "SingleImage";
    });
    // An element without any CoRegType is accepted, and among several one SingleImage is enough.
    // Other elements are left out before the maps are touched.
    if (hasType && !singleImage) return;
    forEachChildElement(element, [&](const std::string& name, const xercesc::DOMElement& child) {
      if (name == "ImageFile") {
        file_.imageFiles_[key] = inFolder(sequenceFileContent(child));
      } else if (name == "TeachPoint") {
        appendTeachPoint(sequenceFileContent(child), file_.pixelTeachPoints_[key], file_.worldTeachPoints_[key]);
      }
    });
  }

  // "%d,%d" of a "Point" text or a "Spot" position.
  static PolygonSet::Point readIntegerPoint(const std::string& text, const char* elementName) {
    std::int32_t x = 0, y = 0;
    if (scanInt32s(text, ",", {&x, &y}) != 2) failSequenceFile(elementName);
    // A 32-bit integer fits a double exactly, so readArea can cast the spot back to int without
    // loss.
    return {static_cast<double>(x), static_cast<double>(y)};
  }

  static std::string readColor(const xercesc::DOMElement& element) {
    std::string color;
    if (!sequenceFileAttribute(element, "SpectrumColor", color)) {
      throw TavriException("Invalid qsx file: Area has no color attribute");
    }
    return color;
  }

  // Pads to at least two digits: 7 becomes 07, 12 stays 12 and 100 is not cut.
  static std::string formatCount(const char* prefix, int count) {
    const auto digits = std::to_string(count);
    return prefix + (digits.size() < 2 ? "0" + digits : digits);
  }

  void readArea(const xercesc::DOMElement& element) {
    std::string name;
    // The counter moves just for areas without a name, so the second such area becomes 02 however
    // many named ones stand between.
    if (!sequenceFileAttribute(element, "Name", name) || name.empty()) name = formatCount("", ++unnamedAreas_);
    const auto color = readColor(element);
    PolygonSet::Polygon points;
    // The bounds start inverted so that the first spot sets all four.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool anySpot = false;
    forEachChildElement(element, [&](const std::string& childName, const xercesc::DOMElement& child) {
      if (childName == "Raster") {
        Point raster;
        if (scanDoubles(sequenceFileContent(child), ",", {&raster.x, &raster.y}) != 2 ||
            !isSequenceFileCoordinate(raster.x) || !isSequenceFileCoordinate(raster.y)) {
          failSequenceFile("Raster");
        }
        // Rasters are matched to areas by position alone: checkRasters takes entry i for area i,
        // so each Area has to bring one Raster.
        file_.rasters_.push_back(raster);
      } else if (childName == "Point") {
        points.push_back(readIntegerPoint(sequenceFileContent(child), "Point"));
      } else if (childName == "Spot") {
        std::string position;
        if (!sequenceFileAttribute(child, "Pos", position)) throw TavriException("Invalid qsx file: Spot has no Pos attribute");
        const auto spot = readIntegerPoint(position, "Spot");
        anySpot = true;
        minX = std::min(minX, static_cast<int>(spot.x));
        maxX = std::max(maxX, static_cast<int>(spot.x));
        minY = std::min(minY, static_cast<int>(spot.y));
        maxY = std::max(maxY, static_cast<int>(spot.y));
      }
    });
    // Without spots the running bounds are no corners at all.
    if (file_.preparationMode_ == 2 && anySpot) {
      // The box goes after any Point children: spots (3,5) and (9,2) append (3,2), (3,5), (9,5),
      // (9,2). With at least four points, outline does not take its two-point branch.
      points.push_back({double(minX), double(minY)});
      points.push_back({double(minX), double(maxY)});
      points.push_back({double(maxX), double(maxY)});
      points.push_back({double(maxX), double(minY)});
    }
    std::string type;
    if (!sequenceFileAttribute(element, "Type", type)) throw TavriException("Invalid qsx file: Area has no type");
    const auto region = addRegion(name, color, outline(points, type));
    // Read before push_back, so size() is the index the region is about to get, 0 for the first
    // area.
    file_.areaIndices_[region] = file_.areas_.size();
    file_.areas_.push_back(region);
  }

  // Works like readArea, but without rasters and spots and with its own name counter. A ROI gets
  // no entry in areaIndices_, which is why getAreaIndex answers -1 for it.
  void readRoi(const xercesc::DOMElement& element) {
    std::string name;
    if (!sequenceFileAttribute(element, "Name", name) || name.empty()) name = formatCount("ROI ", ++unnamedRois_);
    const auto color = readColor(element);
    PolygonSet::Polygon points;
    forEachChildElement(element, [&](const std::string& childName, const xercesc::DOMElement& child) {
      if (childName == "Point") points.push_back(readIntegerPoint(sequenceFileContent(child), "Point"));
    });
    std::string type;
    if (!sequenceFileAttribute(element, "Type", type)) throw TavriException("Invalid qsx file: ROI has no type");
    file_.rois_.push_back(addRegion(name, color, outline(points, type)));
  }

  // Type "0" with two points is the rectangle between them; every outline runs counter-clockwise.
  static PolygonSet outline(const PolygonSet::Polygon& points, const std::string& type) {
    PolygonSet polygons;
    if (type == "0" && points.size() == 2) {
      const auto& a = points[0];
      const auto& b = points[1];
      // Corners (2,1) and (6,4) become (2,1), (2,4), (6,4), (6,1). Whether this runs clockwise
      // depends on which two corners were given, so the orientation has to be set afterwards.
      polygons.addPolygon({{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}});
    } else {
      polygons.addPolygon(points);
    }
    polygons.setOrientation(0, true);
    return polygons;
  }

  std::shared_ptr<Region> addRegion(const std::string& name, const std::string& color, const PolygonSet& polygons) {
    auto region = std::make_shared<Region>(std::to_string(regionCounter_++), polygons, std::vector<std::shared_ptr<Region>>());
    region->setName(name);
    region->setColor(color);
    // Keeps the outline as read, since transformRegions later changes the region's own polygons.
    // The map compares pointers, so two regions with equal outlines stay separate entries.
    file_.pixelPolygons_[region] = polygons;
    return region;
  }

  SequenceFile& file_;
  std::string folder_;
  int unnamedAreas_ = 0;
  int unnamedRois_ = 0;
  // Shared by areas and ROIs, so region ids are unique within the file: two areas followed by a
  // ROI get 0, 1 and 2.
  std::uint64_t regionCounter_ = 0;
};

SequenceFile::SequenceFile(const std::string& path) {
  const auto absolute = fs::absolute(fs::path(utils::utf8ToLocal8Bit(path)));
  filePath_ = utils::local8BitToUtf8(absolute.string());
  baseName_ = utils::local8BitToUtf8(absolute.stem().string());

  DocumentReader reader(*this);
  readXmlFile(filePath_, [&reader](const xercesc::DOMElement& root) { reader.read(root); });
  // With at least one area, checkRasters guarantees at least one raster, and computeRasterToPixel
  // relies on that when it takes rasters_.front().
  if (areas_.empty()) failSequenceFile("No area specified");
  computeCommonStep();
  checkRasters();
  // Sets opticalImage_, whose transforms the three remaining steps use.
  readOpticalImage();
  computeRasterToPixel();
  readCoRegisteredImages();
  transformRegions();
}

std::int64_t SequenceFile::getAreaIndex(const std::shared_ptr<Region>& region) const {
  const auto found = areaIndices_.find(region);
  return found == areaIndices_.end() ? -1 : static_cast<std::int64_t>(found->second);
}

PolygonSet SequenceFile::getPixelPolygons(const std::shared_ptr<Region>& region) const {
  const auto found = pixelPolygons_.find(region);
  if (found == pixelPolygons_.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

SequenceFile::Point SequenceFile::getAreaRaster(std::uint64_t i) const { return rasters_.at(i); }

void SequenceFile::computeCommonStep() {
  if (rasters_.empty()) return;
  // A single raster is kept as it is, fraction included. From the second on, both sides are cut to
  // integers: 100, 150 and 75 give 50 after the second and 25 after the third.
  commonStep_ = rasters_.front();
  for (std::size_t i = 1; i < rasters_.size(); ++i) {
    // Every raster is below 2^31 in size (checked when read), so the truncations are defined.
    commonStep_.x = std::gcd(std::abs(static_cast<int>(commonStep_.x)), std::abs(static_cast<int>(rasters_[i].x)));
    commonStep_.y = std::gcd(std::abs(static_cast<int>(commonStep_.y)), std::abs(static_cast<int>(rasters_[i].y)));
  }
}

// Each area's raster must be a whole multiple (at least one) of the common step, or its spots
// cannot be placed on the common grid.
void SequenceFile::checkRasters() const {
  for (std::size_t area = 0; area < areas_.size(); ++area) {
    if (area >= rasters_.size()) failSequenceFile("Raster");
    const auto& raster = rasters_[area];
    // Rasters 0.4 and 3 give gcd(0, 3) = 3, and 0.4 / 3 is below 1, so they are refused. Rasters
    // 0.4 and 0.7 give a step of 0 and fail the first test.
    if (!(commonStep_.x > 0.0 && commonStep_.y > 0.0 && raster.x / commonStep_.x >= 1.0 &&
          raster.y / commonStep_.y >= 1.0)) {
      failSequenceFile("Raster");
    }
  }
}

void SequenceFile::readOpticalImage() {
  const auto transform = teachPointTransform(pixelTeachPoints_[0], worldTeachPoints_[0]);
  const auto found = imageFiles_.find(0);
  const std::string path = found == imageFiles_.end() ? std::string() : found->second;
  const auto image = readSequenceImage(fs::path(filePath_).parent_path().string(), path);
  opticalImage_ = SourceOpticalImage(path, transform, image);
  if (opticalImage_.imageType.empty()) failSequenceFile("No registered image available");
}

void SequenceFile::computeRasterToPixel() {
  // Just the linear part is wanted here; the translation is set below from the reference point.
  TransformMatrix q = opticalImage_.world2Px;
  q(0, 3) = 0.0;
  q(1, 3) = 0.0;
  TransformMatrix s;
  s(0, 0) = commonStep_.x;
  s(1, 1) = -commonStep_.y;  // the grid's y axis runs against the pixels' y axis
  TransformMatrix r = multiplyTransforms(q, s);
  // g is the reference point measured in grid steps, which need not be whole.
  auto g = multiplyTransform(pseudoInvertTransform(r), math::homogeneousPoint(referencePoint_.x, referencePoint_.y, 0.0));
  // The pseudo-inverse leaves round-off (-1e-17 for 0 on some processors' BLAS kernels); the
  // floors below would turn it into a whole grid step.
  for (std::size_t axis = 0; axis < 2; ++axis) {
    if (std::abs(g(axis) - std::round(g(axis))) < 1e-9) g(axis) = std::round(g(axis));
  }
  double fx = 0.0, fy = 0.0;
  if (preparationMode_ == 1) {
    // The half-step shift puts f in [0.5, 1.5): 12.3 gives floor(11.8) = 11 and f = 1.3, while
    // 12.7 gives 12 and f = 0.7. The other branch keeps f in [0, 1), so 12.3 gives 0.3.
    fx = g(0) - std::floor(g(0) - 0.5);
    fy = g(1) - std::floor(g(1) - 0.5);
  } else {
    fx = g(0) - std::floor(g(0));
    fy = g(1) - std::floor(g(1));
  }
  // The integral grid point g - f falls exactly on the reference point.
  const auto offset = multiplyTransform(r, math::homogeneousPoint(fx, fy, 0.0));
  r(0, 3) = offset(0);
  r(1, 3) = offset(1);
  if (preparationMode_ == 2) {
    const double diameter = static_cast<double>(spotDiameter_);
    const double raster = rasters_.front().x;
    double divisor = 4.0;
    if (spotDiameter_ != 0) {
      // Raster 100 with diameter 20 gives 5. With diameter 50 it gives 2, which is below 4 and
      // becomes 8. Without a diameter the divisor stays 4.
      divisor = raster / diameter;
      if (divisor < 4.0) divisor *= 4.0;
    }
    // A spot wider than the raster replaces the value above: diameter 200 on raster 100 gives 2.
    if (diameter > raster) divisor = diameter / raster;
    static constexpr int kScaled[][2] = {{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 1}, {1, 3}};
    // Divides the x and y rows with their translation, so the resulting pixel coordinates shrink
    // as a whole. The z column can stay, because toPixel passes z = 0.
    for (const auto& element : kScaled) r(element[0], element[1]) /= divisor;
  }
  rasterToPixel_ = r;
}

void SequenceFile::readCoRegisteredImages() {
  const auto folder = fs::path(filePath_).parent_path().string();
  for (const auto& [key, path] : imageFiles_) {
    if (key == 0) continue;
    const auto points = pixelTeachPoints_.find(key);
    if (points == pixelTeachPoints_.end() || points->second.size2() == 0) continue;
    try {
      const auto registration = teachPointTransform(points->second, worldTeachPoints_.at(key));
      const auto image = readSequenceImage(folder, path);
      // In these teach points the first pair is a position in the main image and the second the
      // matching one in this image. The inverse registration therefore leads from this image into
      // the main one, whose transform goes on to world coordinates.
      coRegisteredImages_.emplace_back(path, multiplyTransforms(opticalImage_.transform, invertTransform(registration)),
                                       image);
    } catch (const std::exception&) {
      // An image that cannot be read or registered is left out; the sequence still opens.
    }
  }
}

// Moves the outlines from pixels to world coordinates in place. It must run just once, as a second
// pass would apply the transform to world coordinates.
void SequenceFile::transformRegions() {
  for (const auto* regions : {&areas_, &rois_}) {
    for (const auto& region : *regions) region->transformPolygons(opticalImage_.transform);
  }
}

SequenceFile::Point SequenceFile::toPixel(std::int32_t x, std::int32_t y) const {
  const auto pixel = multiplyTransform(rasterToPixel_, math::homogeneousPoint(x, y, 0.0));
  // 10.6 becomes 11.1 and then 11, while -2.7 becomes -2.2 and then -2.
  return {static_cast<double>(truncateToInt32(pixel(0) + 0.5)), static_cast<double>(truncateToInt32(pixel(1) + 0.5))};
}

SequenceFile::Point SequenceFile::pixelToWorld(double px, double py) const {
  const auto world = multiplyTransform(opticalImage_.transform, math::homogeneousPoint(px, py, 0.0));
  return {world(0), world(1)};
}

SequenceFile::Point SequenceFile::toWorld(std::int32_t x, std::int32_t y) const {
  const auto pixel = toPixel(x, y);
  return pixelToWorld(pixel.x, pixel.y);
}

// The right-hand factor acts first: grid to pixel, then pixel to world.
TransformMatrix SequenceFile::getGridToWorld() const { return multiplyTransforms(opticalImage_.transform, rasterToPixel_); }

}  // namespace tavri::ms::importer::dornet
