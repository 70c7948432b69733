#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace tavri::test {

/// Samples of a TIFF fixture: 8 and 16 bits per band, or floats in linear light (scRGB).
enum class GridTiffSamples { uchar, ushort, floating };

struct GridTiffOptions {
  bool bigTiff = false;
  bool tiled = false;
  bool alpha = false;
  GridTiffSamples samples = GridTiffSamples::uchar;
};

/// Colour of cell (column, row) of the 5 × 5 grid the fixtures show, a gradient over the cells;
/// its alpha is gridAlpha when the fixture has an alpha band, else 255.
QColor gridColour(int column, int row);
int gridAlpha(int column, int row);

/// Writes a width × height TIFF of the grid through libvips, deflate-compressed; the cells are
/// width / 5 × height / 5 pixels. Fails the current test when libvips refuses.
void writeGridTiff(const QString& fileName, int width, int height, const GridTiffOptions& options);

/// Every channel of the image within the tolerance of the grid's colour at the centre of each
/// cell; alpha exactly.
void expectGridCentres(const QImage& image, bool alpha, int tolerance);

/// The fixture's colour at the pixel (x, y) of a width × height image.
QColor gridColourAt(int x, int y, int width, int height, bool alpha);

}  // namespace tavri::test
