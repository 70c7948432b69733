#pragma once

#include <string>
#include <vector>

namespace tavri::ms {

/// The "Rasters" and "Area" texts of a region, collected spot by spot from the spot sizes of
/// the project's registration.
class RegionRasterSummary {
public:
  /// One spot's size (width, height, ...): made two entries long (extra ones dropped, missing
  /// ones 0); its area counts always, its size only when no earlier spot had the same one.
  void add(std::vector<double> spotSize);

  /// Distinct sizes as "{w}x{h}" (each truncated to an unsigned integer) joined by ",".
  std::string getRastersText() const;
  double getArea() const { return area_; }
  /// The area in fixed-point notation with six decimals, whatever the process locale.
  std::string getAreaText() const;

private:
  std::vector<std::vector<double>> sizes_;
  std::vector<std::string> texts_;
  double area_ = 0.0;
};

}  // namespace tavri::ms
