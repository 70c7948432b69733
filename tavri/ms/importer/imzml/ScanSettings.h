/*
 * Keeps the raster values of one settings element, each empty until a term gives it. Counts and
 * dimensions are fixed by the constructor, while the two pixel sizes can also be set later through
 * the setters.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

/// The raster: pixel sizes (micrometres), pixel counts and dimensions. Every child must be a
/// term; group references are refused.
class ScanSettings : public ImzmlItem {
public:
  static constexpr const char* kElement = "scanSettings";

  explicit ScanSettings(const ImzmlTag& tag);

  const std::string& id() const { return id_; }
  const std::optional<double>& pixelSizeX() const { return pixelSizeX_; }
  const std::optional<double>& pixelSizeY() const { return pixelSizeY_; }
  const std::optional<std::uint64_t>& maxCountOfPixelsX() const { return maxCountOfPixelsX_; }
  const std::optional<std::uint64_t>& maxCountOfPixelsY() const { return maxCountOfPixelsY_; }
  const std::optional<double>& maxDimensionX() const { return maxDimensionX_; }
  const std::optional<double>& maxDimensionY() const { return maxDimensionY_; }

  // Fills in or replaces the size without checking the value. The axes are independent, so a
  // square pixel needs both setters called.
  void setPixelSizeX(double size) { pixelSizeX_ = size; }
  void setPixelSizeY(double size) { pixelSizeY_ = size; }

private:
  std::string id_;
  // Both sizes can come from a single term when the document gives the pixel as an area.
  std::optional<double> pixelSizeX_;
  std::optional<double> pixelSizeY_;
  std::optional<std::uint64_t> maxCountOfPixelsX_;
  std::optional<std::uint64_t> maxCountOfPixelsY_;
  std::optional<double> maxDimensionX_;
  std::optional<double> maxDimensionY_;
};

}  // namespace tavri::ms::importer::imzml
