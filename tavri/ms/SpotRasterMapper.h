#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the matrix; its users include <boost/numeric/ublas/matrix.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

class Registration;

/// Places the spots of one measurement raster on integer pixel positions of that raster. The
/// first accepted spot fixes the raster; spots without a raster or of another raster are
/// ignored. Copies are independent (the registration is shared).
class SpotRasterMapper {
public:
  struct Entry {
    double value;
    std::uint64_t y;  ///< pixel row
    std::uint64_t x;  ///< pixel column
    std::uint64_t spot;
  };
  using const_iterator = std::vector<Entry>::const_iterator;
  using Image = boost::numeric::ublas::matrix<double>;

  explicit SpotRasterMapper(std::shared_ptr<Registration> registration);

  /// The index of the new entry; 0 also for an ignored spot. A spot whose pixel position is
  /// negative is refused with InvalidParameterException.
  std::size_t addSpot(std::uint64_t spot, double value);

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }

  /// Smallest pixel column and row seen, and the extent of the pixels seen.
  std::uint64_t getX0() const { return x0_; }
  std::uint64_t getY0() const { return y0_; }
  std::uint64_t getWidth() const { return width_; }
  std::uint64_t getHeight() const { return height_; }
  const TransformMatrix& getPixelToWorld() const { return pixelToWorld_; }
  const TransformMatrix& getWorldToPixel() const { return worldToPixel_; }
  std::int64_t getRaster() const { return raster_; }
  const std::vector<double>& getSpotSize() const { return spotSize_; }

  /// height × width, every cell a signalling NaN except the entries' values, each at its
  /// pixel position relative to the smallest column and row seen.
  Image toImage() const;

private:
  std::shared_ptr<Registration> registration_;
  std::uint64_t x0_;
  std::uint64_t y0_;
  std::uint64_t width_ = 0;
  std::uint64_t height_ = 0;
  std::vector<Entry> entries_;
  TransformMatrix pixelToWorld_;
  TransformMatrix worldToPixel_;
  std::int64_t raster_ = -1;
  std::vector<double> spotSize_;
};

}  // namespace tavri::ms
