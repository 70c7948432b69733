// The image loader with the real "vips" plug-in: a TIFF over the loader's limit is decoded
// scaled by the plug-in, from a file and from a project's bytes.
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "Common/ImageLoader.h"
#include "tests/imageformats/GridTiff.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ImageLoaderThroughPlugin, ATiffOverTheLimitIsDecodedScaledByThePlugin) {
  tavri::test::TempDir folder;
  const QString fileName = QString::fromStdString((folder.path() / "large.tif").string());
  tavri::test::writeGridTiff(fileName, 20000, 10000, {false, true, false, tavri::test::GridTiffSamples::uchar});
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const tavri::ms::ImageRecord record{std::vector<char>(bytes.begin(), bytes.end()), ".tif"};
  ImageLoader fromFile(fileName, nullptr);
  ImageLoader fromBytes(record, nullptr);
  for (ImageLoader* loader : {&fromFile, &fromBytes}) {
    const QImage image = loader->readImage();
    EXPECT_EQ(image.size(), QSize(8000, 4000));
    // Only the plug-in gives this format; Qt's TIFF reader gives ARGB32 or RGB32.
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_DOUBLE_EQ(loader->getScaleTransform()(0, 0), 2.5);
    EXPECT_DOUBLE_EQ(loader->getScaleTransform()(1, 1), 2.5);
    tavri::test::expectGridCentres(image, false, 2);
  }
}

}  // namespace
