#pragma once

#include <boost/numeric/ublas/matrix.hpp>  // for the intensity matrix

#include <string>
#include <vector>

namespace tavri::ms::images {

/// An intensity matrix coloured through a named colour map and saved as a picture. Matrix row
/// i is picture column x = i, so the matrix's rows give the width and its columns the height.
class IntensityImage {
public:
  using Matrix = boost::numeric::ublas::matrix<double>;

  /// Colour map "jet" until another is chosen.
  explicit IntensityImage(const Matrix& intensities);

  /// A new name takes effect at the next save; the same name again renders nothing anew.
  void setColorMap(const std::string& name);
  const std::string& getColorMap() const { return colorMapName_; }

  /// Renders when the colour map changed, then writes by the extension (case-sensitive):
  /// ".png" only. ".jpg" and any other extension are refused with std::runtime_error before
  /// anything is written.
  void save(const std::string& path);

  /// Colours every pixel: NaN counts as 0, a value's integer part keyed by its low eight bits.
  void render();

  std::size_t getWidth() const { return intensities_.size1(); }
  std::size_t getHeight() const { return intensities_.size2(); }
  /// Red, green, blue per pixel, row after row from y = 0.
  const std::vector<unsigned char>& getPixels() const { return pixels_; }

private:
  void writePng(const std::string& path) const;

  Matrix intensities_;
  std::vector<unsigned char> pixels_;
  std::string colorMapName_ = "jet";
  bool dirty_ = true;
};

}  // namespace tavri::ms::images
