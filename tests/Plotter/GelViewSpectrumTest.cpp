/*
 * Paints gel rows into a small transparent image and reads the alpha back, which shows how
 * intensity becomes opacity along m/z. The other tests check the band a row occupies, from row -
 * 0.5 to row + 0.5, and how a group picks the gel nearest to the mouse. Mode and precision are set
 * on the spectrum before the gel is built, as the gel has them right after construction.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "Plotter/GelViewSpectrum.h"
#include "Plotter/ItemGroup.h"
#include "Plotter/MeanSpectrum.h"
#include "Plotter/Spectrum.h"
#include "tests/Plotter/PlotTestSupport.h"
#include "tavri/graphics/MeanSpectrumResolutionTreeNodeData.h"
#include "tavri/graphics/ResolutionTreeNode.h"
#include "tavri/graphics/SpectrumResolutionTreeNodeData.h"

namespace {

using plottest::vec;
using SpectrumGel = GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
using MeanGel = GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;

// m/z 0..9; intensities 0, 30, ..., 240 and 255 last, so the alpha of a run is its intensity.
Spectrum rampSpectrum() {
  return Spectrum(vec({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), vec({0, 30, 60, 90, 120, 150, 180, 210, 240, 255}), nullptr);
}

// Row 0 over 100 x 20 pixels: m/z v at pixel 10 v, the band from y -0.5 (row 20) to 0.5 (row 0).
QImage paintGel(PlotItem& gel) {
  QImage image(100, 20, QImage::Format_ARGB32);
  // On a transparent ground the alpha of a pixel comes from the gel alone.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  gel.paint(&painter, QTransform(10, 0, 0, -20, 0, 10), QRectF(0, 0, 100, 20), DataRect(0, -0.5f, 10, 1));
  return image;
}

TEST(GelViewSpectrum, EachRunTakesTheAlphaOfTheIntensityWhereItStarts) {
  Spectrum spectrum = rampSpectrum();
  SpectrumGel gel(&spectrum);
  gel.color = QColor(0, 0, 255);
  const QImage image = paintGel(gel);
  plottest::savePicture(image.scaled(400, 80), QStringLiteral("GelViewRuns.png"));
  // Ten points make nine runs. Run 3 covers columns 30 to 39 and has alpha 90 at both ends, so
  // there is no blending towards the next point.
  for (int run = 0; run < 9; ++run) {
    for (const int column : {10 * run, 10 * run + 9}) {
      EXPECT_EQ(qAlpha(image.pixel(column, 10)), 30 * run) << "column " << column;
    }
  }
  // The columns after the last point stay empty.
  EXPECT_EQ(qAlpha(image.pixel(95, 10)), 0);
  EXPECT_GT(image.pixelColor(45, 0).blue(), 200);
  // Column 45 lies in run 4, intensity 120; the top and bottom rows show that the band fills its
  // whole height.
  EXPECT_EQ(qAlpha(image.pixel(45, 0)), 120);
  EXPECT_EQ(qAlpha(image.pixel(45, 19)), 120);
}

TEST(GelViewSpectrum, SticksDrawOneColumnPerPointButTheLast) {
  Spectrum spectrum = rampSpectrum();
  spectrum.drawMode = Spectrum::Sticks;
  SpectrumGel gel(&spectrum);
  EXPECT_TRUE(gel.sticks);
  gel.color = QColor(0, 0, 255);
  const QImage image = paintGel(gel);
  // Point 3 sits in column 30 with alpha 90; column 35 falls between two sticks and column 90
  // belongs to the last point.
  EXPECT_EQ(qAlpha(image.pixel(30, 10)), 90);
  EXPECT_EQ(qAlpha(image.pixel(35, 10)), 0);
  EXPECT_EQ(qAlpha(image.pixel(90, 10)), 0);
}

TEST(GelViewSpectrum, EqualIntensitiesLeaveTheBandTransparent) {
  // Lowest and highest intensity are both 4, so there is no range to scale the alpha by; the
  // expected alpha is 0.
  MeanSpectrum mean(vec({0, 5, 9}), vec({4, 4, 4}), vec({1, 1, 1}), nullptr);
  MeanGel gel(&mean);
  gel.color = QColor(0, 0, 255);
  const QImage image = paintGel(gel);
  for (int x = 0; x < 100; x += 7) EXPECT_EQ(qAlpha(image.pixel(x, 10)), 0) << x;
}

TEST(GelViewSpectrum, RectanglesCoverTheRowsBand) {
  Spectrum spectrum = rampSpectrum();
  spectrum.precision = 2;
  SpectrumGel gel(&spectrum);
  EXPECT_EQ(gel.precision, 2);
  gel.row = 2;
  EXPECT_EQ(gel.getBoundingRect(), DataRect(0, 1.5f, 9, 1));
  // The range asked for ends at 20 but the data at 9, so the answer is cut to 3 to 9, a width of
  // 6.
  EXPECT_EQ(gel.getDataRect(3, 20), DataRect(3, 1.5f, 6, 1));
  gel.setVisible(false);
  EXPECT_EQ(gel.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(gel.getDataRect(3, 20), DataRect(0, 0, 0, 0));
}

TEST(GelViewSpectrum, HoverHitsTheBandWithTheNearestProjectedSample) {
  // Rows 0 and 1; lower edges at pixel rows 40 and 20; one sample each, at m/z 2 and 8.
  Spectrum a(vec({2}), vec({7}), nullptr);
  Spectrum b(vec({8}), vec({9}), nullptr);
  SpectrumGel gelA(&a);
  SpectrumGel gelB(&b);
  gelA.name = QStringLiteral("Lane A");
  gelB.row = 1;
  ItemGroup group(nullptr);
  group.addItem(&gelA);
  group.addItem(&gelB);
  const QTransform toPixel(10, 0, 0, -20, 0, 30);
  const auto map = [&toPixel](const QPointF& p) { return toPixel.map(p); };
  // The distance adds the horizontal way to the sample and the vertical way to the lower edge of
  // the band, not to the sample's intensity.
  const PlotHit nearA = group.findNearest(QPointF(30, 30), map);  // 10 + 10 against 50 + 10
  EXPECT_EQ(nearA.item, &gelA);
  EXPECT_EQ(nearA.distance, 20);
  // The hit carries m/z and intensity of the sample, not the row in which it is drawn.
  EXPECT_EQ(nearA.dataPos, QPointF(2, 7));
  EXPECT_EQ(gelA.getToolTip(nearA), QStringLiteral("Lane A\nx: 2\ny: 7"));
  // A gel that is not the item of the hit answers with an empty tooltip.
  EXPECT_EQ(gelB.getToolTip(nearA), QString());
  const PlotHit nearB = group.findNearest(QPointF(70, 25), map);  // 50 + 15 against 10 + 5
  EXPECT_EQ(nearB.item, &gelB);
  EXPECT_EQ(nearB.distance, 15);
}

}  // namespace
