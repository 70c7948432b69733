/*
 * Pins what Spectrum and MeanSpectrum report and draw for small samples whose results can be
 * worked out by hand. The Spectrum tests call the item directly, for its tool tip, rectangles,
 * path and nearest hit. The MeanSpectrum tests mostly render a whole plot through renderMean and
 * read pixels, with pixelX and pixelY turning data values into the columns and rows of that fixed
 * plot size.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/Spectrum.h"
#include "tests/Plotter/PlotTestSupport.h"

namespace {

using plottest::vec;

TEST(SpectrumItem, ToolTipShowsNameMzAndIntensity) {
  Spectrum spectrum(vec({500.25}), vec({1234.5678}), nullptr);
  spectrum.name = QStringLiteral("Region 1");
  PlotHit hit;
  hit.item = &spectrum;
  hit.dataPos = QPointF(500.25, 1234.5678);
  EXPECT_EQ(spectrum.getToolTip(hit), QStringLiteral("Region 1\nm/z: 500.25\nIntensity: 1234.57"));
  // A hit that names another item gets an empty text, even though its position is unchanged.
  Spectrum other(vec({1}), vec({1}), nullptr);
  hit.item = &other;
  EXPECT_EQ(spectrum.getToolTip(hit), QString());
}

TEST(SpectrumItem, BoundingRectRunsFromFirstToLastMz) {
  const Spectrum spectrum(vec({100, 400, 1000}), vec({3, -2, 7}), nullptr);
  // The height runs from the lowest to the highest intensity, 7 - (-2) = 9, and does not start at
  // zero.
  EXPECT_EQ(spectrum.getBoundingRect(), DataRect(100, -2, 900, 9));
}

TEST(SpectrumItem, HiddenSpectrumAnswersNothing) {
  Spectrum spectrum(vec({100, 200}), vec({1, 2}), nullptr);
  spectrum.setVisible(false);
  EXPECT_EQ(spectrum.getBoundingRect(), DataRect(0, 0, 0, 0));
  EXPECT_EQ(spectrum.getDataRect(0, 1000), DataRect(0, 0, 0, 0));
  const PlotHit hit = spectrum.findNearest(QPointF(0, 0), [](const QPointF& p) { return p; });
  EXPECT_EQ(hit.item, nullptr);
  EXPECT_EQ(hit.distance, PlotHit::none);
}

TEST(SpectrumItem, RangeWithoutNodeInsideHasInfiniteTopAndHeight) {
  const Spectrum spectrum(vec({100, 200}), vec({1, 2}), nullptr);
  // No sample lies in 120..180, so the lowest value stays at +infinity and the height becomes
  // -infinity. A caller that joins rectangles has to expect this.
  const DataRect rect = spectrum.getDataRect(120, 180);
  EXPECT_EQ(rect.top(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(rect.height(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(rect.left(), 120);
  // Left and width are those of the requested range, 50 and 200, while top and height come from
  // the samples inside it.
  EXPECT_EQ(spectrum.getDataRect(50, 250), DataRect(50, 1, 200, 1));
}

TEST(SpectrumItem, BothDrawModesPutSticksBeforeTheLine) {
  Spectrum spectrum(vec({1, 2}), vec({3, 4}), nullptr);
  spectrum.drawMode = Spectrum::Sticks | Spectrum::Line;
  const QPainterPath path = spectrum.createPath(QRectF(0, 0, 300, 100), DataRect(0, 0, 3, 5));
  // Sticks from 0 to each peak, then the polyline through the samples (no second start).
  const std::vector<QPointF> expected{{1, 0}, {1, 3}, {2, 0}, {2, 4}, {1, 3}, {2, 4}};
  ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < path.elementCount(); ++i) EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
  // Element 2 starts the second stick. Element 4 is a line, not a move, so the polyline hangs on
  // to the end of the last stick at (2, 4) and runs back to the first sample.
  EXPECT_TRUE(path.elementAt(2).isMoveTo());
  EXPECT_TRUE(path.elementAt(4).isLineTo());
  spectrum.drawMode = 0;
  EXPECT_TRUE(spectrum.createPath(QRectF(0, 0, 300, 100), DataRect(0, 0, 3, 5)).isEmpty());
}

TEST(SpectrumItem, UnequalLengthsMakeNoItem) {
  EXPECT_THAT([] { Spectrum(vec({1, 2}), vec({1}), nullptr); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::HasSubstr("Intensity and Massaxis vector need to have the same size. (x.size() == y.size())")));
}

TEST(SpectrumItem, NearestHitNamesTheItemWithTheLeafsValues) {
  Spectrum spectrum(vec({10, 20, 30}), vec({5, 6, 7}), nullptr);
  const auto toPixel = [](const QPointF& p) { return QPointF(p.x() * 10, 100 - p.y()); };
  const PlotHit hit = spectrum.findNearest(QPointF(203, 90), toPixel);
  EXPECT_EQ(hit.item, &spectrum);
  EXPECT_EQ(hit.dataPos, QPointF(20, 6));
  EXPECT_EQ(hit.pixelPos, QPointF(200, 94));
  EXPECT_EQ(hit.distance, 7);  // 3 across, 4 down
}

TEST(MeanSpectrumItem, SwitchingTheBandOffTwiceSignalsOnce) {
  MeanSpectrum mean(vec({1, 2}), vec({1, 2}), vec({1, 1}), nullptr);
  QSignalSpy spy(&mean, &PlotItem::itemChanged);
  // The band is on at first, so this call changes something and the repeated one does not.
  mean.setShowStandardDeviation(false);
  mean.setShowStandardDeviation(false);
  EXPECT_EQ(spy.count(), 1);
}

// A red mean over m/z 0..100 at intensity 50, standard deviation 20 (or none), in a plot whose
// visible range is x 0..100, y 0..100.
QImage renderMean(const boost::numeric::ublas::vector<double>& variances) {
  // Declared before the mean, so the plotter is still there when the mean is destroyed.
  Plotter plotter;
  plotter.resize(400, 300);
  plotter.show();
  // Takes variances, not deviations: 400 gives a band of 20 to either side of the line.
  MeanSpectrum mean(vec({0, 25, 50, 75, 100}), vec({50, 50, 50, 50, 50}), variances, nullptr);
  mean.pen = QPen(QColor(255, 0, 0));
  plotter.addItem(&mean);
  plotter.setVisualDataRect(DataRect(0, 0, 100, 100));
  return plotter.renderImage(400, 300);
}

// Plot area of a 400 x 300 plot with font size 10: x 80..399, y 5..259.
int pixelY(double intensity) { return static_cast<int>(259 - intensity * 255 / 100.0); }
// The cast cuts off fractions: m/z 50 is column 240, and intensity 50 in pixelY is 131.5, cut to
// row 131.
int pixelX(double mz) { return static_cast<int>(80 + mz * 320 / 100.0); }

// The line may fall on either side of a half pixel: look one row up and down.
bool redLineNear(const QImage& image, int x, int y) {
  for (int row = y - 1; row <= y + 1; ++row) {
    const QColor c = image.pixelColor(x, row);
    // The limits of 100 turn away the band's pale red, whose green is about 223, so the band
    // cannot pass for the line.
    if (c.red() == 255 && c.green() < 100 && c.blue() < 100) return true;
  }
  return false;
}

TEST(MeanSpectrumItem, BandIsTheLineColourAtAlpha32) {
  const QImage image = renderMean(vec({400, 400, 400, 400, 400}));
  plottest::savePicture(image, QStringLiteral("MeanSpectrumBand.png"));
  EXPECT_TRUE(redLineNear(image, pixelX(50), pixelY(50)));
  // Inside the band (50 +- 20), away from the line: red at alpha 32 over white.
  const QColor band = image.pixelColor(pixelX(50), pixelY(60));
  EXPECT_EQ(band.red(), 255);
  EXPECT_NEAR(band.green(), 255 - 32, 2);
  // Intensity 80 lies above the band's upper edge at 70, so the background shows.
  EXPECT_EQ(image.pixelColor(pixelX(50), pixelY(80)), QColor(Qt::white));
}

TEST(MeanSpectrumItem, MeanWithoutVariancesIsDrawnAsItsLine) {
  const QImage image = renderMean(vec({}));
  EXPECT_TRUE(redLineNear(image, pixelX(50), pixelY(50)));
  // Intensity 60 would lie inside a band of 20; white shows that none is drawn without variances.
  EXPECT_EQ(image.pixelColor(pixelX(50), pixelY(60)), QColor(Qt::white));
}

}  // namespace
