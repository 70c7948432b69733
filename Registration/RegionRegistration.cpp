/*
 * Keeps a region's placement in one 4 × 4 matrix and carries it between the region's meta group
 * and memory. The constructor starts from defaults, overrides them with the numbers the group
 * holds, then computes the outline from the region's spots. Z and thickness have no fields of
 * their own: their accessors work on matrix elements, which setTransform has to preserve.
 * Destruction triggers writeBack, which stores only selected records that still hold a region, so
 * moving a record also moves the duty to write.
 */
#include "Registration/RegionRegistration.h"

#include <QRectF>

#include <algorithm>
#include <exception>
#include <locale>
#include <sstream>
#include <utility>

#include "Common/TransformConversions.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotList.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger regionRegistrationLog("RegionRegistration");

const char regionRegistrationGroup[] = "Registration";

std::string regionRegistrationTransformKey(std::size_t row, std::size_t column) {
  return "Transform" + std::to_string(row) + std::to_string(column);
}

}  // namespace

RegionRegistration::RegionRegistration(std::shared_ptr<tavri::ms::Region> region) : region_(std::move(region)) {
  // Defaults for a region without stored values: thickness 1 and Z 0, the pair
  // RegistrationItemModel treats as a fresh section.
  transform_(2, 2) = 1;
  transform_(2, 3) = 0;
  if (!region_) return;
  tavri::ms::MetaInformation meta = region_->getMetaInformation();
  if (meta.hasGroup(regionRegistrationGroup)) {
    meta.enterGroup(regionRegistrationGroup);
    double z = 0;
    double thickness = 1;
    readMetaNumber(meta, "Z", z);
    readMetaNumber(meta, "Thickness", thickness);
    setZ(z);
    setThickness(thickness);
    // The whole matrix comes last and through single precision, as it was always read.
    for (std::size_t row = 0; row < 4; ++row) {
      for (std::size_t column = 0; column < 4; ++column) {
        float value = static_cast<float>(transform_(row, column));
        // Elements (2, 2) and (2, 3) are read here as well, so a stored Transform22 or Transform23
        // replaces the Thickness or Z set above; a missing key leaves its element alone.
        if (readMetaNumber(meta, regionRegistrationTransformKey(row, column), value)) {
          transform_(row, column) = static_cast<double>(value);
        }
      }
    }
  }
  computeOutline();
}

RegionRegistration::RegionRegistration(RegionRegistration&& other) noexcept
    : region_(std::move(other.region_)),
      opticalImages_(std::move(other.opticalImages_)),
      opticalImage_(std::move(other.opticalImage_)),
      outline_(std::move(other.outline_)),
      selected_(other.selected_),
      transform_(other.transform_) {
  // selected_ was only copied, so the empty region is what keeps the moved-from record from
  // writing in its destructor.
  other.region_.reset();
}

RegionRegistration& RegionRegistration::operator=(RegionRegistration&& other) noexcept {
  // Without this test a self-move would end in the reset below and lose the region.
  if (this == &other) return *this;
  region_ = std::move(other.region_);
  opticalImages_ = std::move(other.opticalImages_);
  opticalImage_ = std::move(other.opticalImage_);
  outline_ = std::move(other.outline_);
  selected_ = other.selected_;
  transform_ = other.transform_;
  other.region_.reset();
  return *this;
}

RegionRegistration::~RegionRegistration() {
  try {
    writeBack();
  } catch (const std::exception& e) {
    // A destructor must not throw: the placement is lost, the user's project stays readable.
    regionRegistrationLog.error() << "Writing the registration of a region failed: " << e.what();
  }
}

void RegionRegistration::addOpticalImage(std::shared_ptr<tavri::ms::OpticalImage> image) {
  opticalImages_.push_back(std::move(image));
}

void RegionRegistration::setOpticalImage(std::shared_ptr<tavri::ms::OpticalImage> image) {
  opticalImage_ = std::move(image);
}

double RegionRegistration::getZ() const {
  return transform_(2, 3);
}

void RegionRegistration::setZ(double z) {
  transform_(2, 3) = z;
}

double RegionRegistration::getThickness() const {
  return transform_(2, 2);
}

void RegionRegistration::setThickness(double thickness) {
  transform_(2, 2) = thickness;
}

void RegionRegistration::setTransform(const QTransform& transform) {
  // The assignment below replaces the whole matrix, including the two elements that hold Z and
  // thickness, so both are saved first and put back afterwards.
  const double z = getZ();
  const double thickness = getThickness();
  transform_ = toTransformMatrix(transform);
  setZ(z);
  setThickness(thickness);
}

bool operator<(const RegionRegistration& a, const RegionRegistration& b) {
  if (a.selected_ != b.selected_) return a.selected_;
  return a.getZ() < b.getZ();
}

std::string RegionRegistration::toMetaText(double value) {
  std::ostringstream out;
  // The classic locale keeps the decimal separator a point, as readMetaNumber expects: 1234.5678
  // becomes "1234.57".
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

template <typename T>
bool RegionRegistration::readMetaNumber(const tavri::ms::MetaInformation& meta, const std::string& key, T& value) {
  if (!meta.hasValue(key)) return false;
  std::istringstream in(meta.getValue(key));
  in.imbue(std::locale::classic());
  // Parsing goes into a local because a failed extraction can overwrite its target with 0; this
  // way value keeps the caller's default.
  T read{};
  if (!(in >> read)) return false;
  value = read;
  return true;
}

// The template's body is visible only in this file, so other files can link against just the types
// instantiated here.
template bool RegionRegistration::readMetaNumber<float>(const tavri::ms::MetaInformation&, const std::string&, float&);
template bool RegionRegistration::readMetaNumber<double>(const tavri::ms::MetaInformation&, const std::string&,
                                                         double&);
template bool RegionRegistration::readMetaNumber<int>(const tavri::ms::MetaInformation&, const std::string&, int&);

void RegionRegistration::computeOutline() {
  const tavri::ms::SpotList spots = region_->getSpots();
  if (spots.empty()) return;
  const auto storage = region_->getStorage();
  if (!storage) return;
  const auto registration = storage->getRegistration();
  if (!registration) return;
  const std::vector<double> size = registration->getSpotSize(spots[0]);
  // The first spot's first size component serves as width and height of all squares; without a
  // size the squares shrink to points.
  const double side = size.empty() ? 0.0 : size[0];
  QRectF bounds;
  bool first = true;
  for (const std::uint64_t spot : spots) {
    const auto coordinate = registration->getCoordinate(spot);
    // The coordinate is the square's low corner: with side 10, spots at (0, 0) and (50, 0) give
    // bounds from (0, 0) to (60, 10).
    const QRectF square(coordinate(0), coordinate(1), side, side);
    // QRectF's union drops empty rectangles, so a side of 0 is united by hand.
    if (first) {
      bounds = square;
      first = false;
    } else {
      bounds.setLeft(std::min(bounds.left(), square.left()));
      bounds.setTop(std::min(bounds.top(), square.top()));
      bounds.setRight(std::max(bounds.right(), square.right()));
      bounds.setBottom(std::max(bounds.bottom(), square.bottom()));
    }
  }
  outline_ = QPolygonF(bounds);
}

void RegionRegistration::writeBack() const {
  if (!selected_ || !region_) return;
  // Only the record's own keys: the page's teach points in the same group stay.
  tavri::ms::MetaInformation meta;
  meta.enterGroup(regionRegistrationGroup);
  // Z and thickness are stored twice, here and as Transform23 and Transform22 in the loop; both
  // texts come from the same elements, so they agree.
  meta.setValue("Z", toMetaText(getZ()));
  meta.setValue("Thickness", toMetaText(getThickness()));
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      meta.setValue(regionRegistrationTransformKey(row, column), toMetaText(transform_(row, column)));
    }
  }
  region_->setMetaInformation(meta);
}
