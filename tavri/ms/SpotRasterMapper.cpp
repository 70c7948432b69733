#include "tavri/ms/SpotRasterMapper.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Registration.h"

namespace tavri::ms {

SpotRasterMapper::SpotRasterMapper(std::shared_ptr<Registration> registration)
    : registration_(std::move(registration)),
      x0_(std::numeric_limits<std::uint64_t>::max()),
      y0_(std::numeric_limits<std::uint64_t>::max()) {
  TAVRI_ASSERT_NOT_NULL(registration_);
}

std::size_t SpotRasterMapper::addSpot(std::uint64_t spot, double value) {
  const std::int32_t raster = registration_->getMeasurementRasterIndex(spot);
  if (raster == -1) return 0;
  const bool first = entries_.empty();
  if (first) {
    pixelToWorld_ = registration_->getSpotPixelToWorld(spot);
    worldToPixel_ = invertTransform(pixelToWorld_);
    spotSize_ = registration_->getSpotSize(spot);
    raster_ = raster;
  } else if (raster != raster_) {
    return 0;
  }
  const auto pixel = multiplyTransform(worldToPixel_, registration_->getCoordinate(spot));
  const double column = std::floor(pixel(0) + 0.5);
  const double row = std::floor(pixel(1) + 0.5);
  // Unsigned pixel positions cannot hold a spot left of or above the raster's origin.
  if (!(column >= 0.0 && row >= 0.0)) {
    std::ostringstream message;
    message << "Spot " << spot << " lies at the negative pixel position (" << column << ", " << row
            << ") of measurement raster " << raster;
    throw InvalidParameterException(message.str());
  }
  const auto px = static_cast<std::uint64_t>(column);
  const auto py = static_cast<std::uint64_t>(row);
  if (first) {
    x0_ = px;
    y0_ = py;
    width_ = 1;
    height_ = 1;
  } else {
    if (px < x0_) {
      width_ += x0_ - px;
      x0_ = px;
    } else if (px >= x0_ + width_) {
      width_ = px - x0_ + 1;
    }
    if (py < y0_) {
      height_ += y0_ - py;
      y0_ = py;
    } else if (py >= y0_ + height_) {
      height_ = py - y0_ + 1;
    }
  }
  entries_.push_back({value, py, px, spot});
  return entries_.size() - 1;
}

SpotRasterMapper::Image SpotRasterMapper::toImage() const {
  Image image(height_, width_, std::numeric_limits<double>::signaling_NaN());
  // Positions relative to the smallest column and row, so a raster need not start at pixel 0.
  for (const auto& entry : entries_) image(entry.y - y0_, entry.x - x0_) = entry.value;
  return image;
}

}  // namespace tavri::ms
