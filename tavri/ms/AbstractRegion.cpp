/*
 * Answers questions about a region from its spots, its meta values and the storage it belongs to.
 * Area and raster text are derived from the spot sizes and kept as meta values, so later calls
 * read the stored text instead of visiting the spots. Parents and polygons are asked from the
 * storage on each call, and the full name is built by following the parents.
 */
#include "tavri/ms/AbstractRegion.h"

#include <string>

#include <boost/lexical_cast.hpp>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/RegionRasterSummary.h"
#include "tavri/ms/Registration.h"
#include "tavri/utils/Base64.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms {

namespace {

const char kAbstractRegionArea[] = "Area";
const char kAbstractRegionRasters[] = "Rasters";
const char kAbstractRegionColor[] = "Color";

}  // namespace

AbstractRegion::AbstractRegion(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : SpatialStorageObject(storage, id) {
  // Runs before the constructor body of a derived class, so a type set there comes later and
  // replaces this one.
  setType("AbstractRegion");
}

std::uint64_t AbstractRegion::getSpotCount() const { return getSpots().size(); }

std::string AbstractRegion::getColor() const { return getMetaValue(kAbstractRegionColor); }

void AbstractRegion::setColor(const std::string& color) { setMetaValue(kAbstractRegionColor, color); }

double AbstractRegion::getArea() { return getArea(requireStorage()->getRegistration()); }

double AbstractRegion::getArea(const std::shared_ptr<Registration>& registration) {
  // A stored area takes precedence, and then neither the spots nor the given registration is
  // consulted.
  if (hasMetaValue(kAbstractRegionArea)) return boost::lexical_cast<double>(getMetaValue(kAbstractRegionArea));
  RegionRasterSummary summary;
  for (const auto spot : getSpots()) summary.add(registration->getSpotSize(spot));
  // Written once when first asked for, then read back.
  setMetaValue(kAbstractRegionArea, summary.getAreaText());
  return summary.getArea();
}

std::string AbstractRegion::getRastersText() {
  if (hasMetaValue(kAbstractRegionRasters)) return getMetaValue(kAbstractRegionRasters);
  const auto registration = requireStorage()->getRegistration();
  RegionRasterSummary summary;
  for (const auto spot : getSpots()) summary.add(registration->getSpotSize(spot));
  const std::string text = summary.getRastersText();
  // An empty text is not stored, so the next call looks at the spots again.
  if (!text.empty()) setMetaValue(kAbstractRegionRasters, text);
  return text;
}

// Walks from the region up to the root and puts each parent's name in front: B becomes A/B, then
// Root/A/B. The walk ends when getParent() returns an empty pointer.
std::string AbstractRegion::getFullName() const {
  std::string name = getName().toString();
  auto parent = getParent();
  while (parent) {
    name = ObjectName(parent->getName().toString() + "/" + name).toString();
    parent = parent->getParent();
  }
  return name;
}

std::shared_ptr<AbstractRegion> AbstractRegion::getParent() const {
  // The cast also gives an empty pointer if the storage returns an object that is not an
  // AbstractRegion.
  return std::dynamic_pointer_cast<AbstractRegion>(requireStorage()->getParentRegion(*this));
}

std::string AbstractRegion::getHash() const {
  // MurmurHash64A's mixing of each spot, modulo 2^64.
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
  std::uint64_t h = 0;
  for (const std::uint64_t spot : getSpots()) {
    std::uint64_t k = spot * m;
    // Multiplication carries only towards higher bits; the shift brings the high bits back down so
    // that they affect the low ones too.
    k ^= k >> 47;
    k *= m;
    h ^= k;
    // Multiplying after each spot makes the result depend on the order in which getSpots() lists
    // them, not just on which spots there are.
    h *= m;
    h += 0xe6546b64ULL;
  }
  // The number is encoded as decimal text, and replacing the slash keeps the result usable as a
  // single path element.
  return utils::replaceAll(utils::encodeBase64(std::to_string(h)), "/", "_");
}

PolygonSet AbstractRegion::getPolygons() const { return requireStorage()->getPolygons(*this); }

void AbstractRegion::setPolygons(const PolygonSet& polygons) { requireStorage()->setPolygons(*this, polygons); }

}  // namespace tavri::ms
