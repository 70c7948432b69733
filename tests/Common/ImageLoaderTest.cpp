// The image loader: large images come scaled to at most 8000 pixels a side with the factors
// that map them back; a failed read shows one box on the GUI thread and logs one line elsewhere.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QtPlugin>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Common/ImageLoader.h"
#include "tests/Common/TestVipsImagePlugin.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

// Registers the statically linked test plug-in with Qt. It stands outside the namespace because
// the macro refers to a global symbol.
Q_IMPORT_PLUGIN(TestVipsImagePlugin)

namespace {

// Encodes the image in memory. The format selects Qt's writer, while the type is the text stored
// in the record, and the two may differ, as in "TIFF" and ".tif". The check on save() reports a
// missing writer here rather than as a puzzling failure later.
tavri::ms::ImageRecord imageLoaderEncoded(const QImage& image, const char* format, const std::string& type) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return {std::vector<char>(bytes.begin(), bytes.end()), type};
}

// A one-bit PNG keeps even 4000 × 20000 pixels small in memory and on disk.
tavri::ms::ImageRecord imageLoaderPng(int width, int height) {
  QImage image(width, height, QImage::Format_Mono);
  image.fill(1);
  return imageLoaderEncoded(image, "PNG", "png");
}

// Original size, size after reading, and the factors that lead back: original divided by scaled,
// for each axis on its own.
struct ImageLoaderCase {
  int width, height;
  int scaledWidth, scaledHeight;
  double factorX, factorY;
};

class ImageLoaderScaling : public testing::TestWithParam<ImageLoaderCase> {};

TEST_P(ImageLoaderScaling, ReadsAtMost8000PerSideWithTheFactorsBack) {
  const ImageLoaderCase c = GetParam();
  ImageLoader loader(imageLoaderPng(c.width, c.height), nullptr);
  ASSERT_TRUE(loader.canRead());
  const QImage image = loader.readImage();
  EXPECT_EQ(image.size(), QSize(c.scaledWidth, c.scaledHeight));
  const tavri::ms::TransformMatrix scale = loader.getScaleTransform();
  EXPECT_DOUBLE_EQ(scale(0, 0), c.factorX);
  EXPECT_DOUBLE_EQ(scale(1, 1), c.factorY);
  // Only x and y are scaled; depth and the homogeneous coordinate keep 1.
  EXPECT_DOUBLE_EQ(scale(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(scale(3, 3), 1.0);
  EXPECT_DOUBLE_EQ(scale(0, 1), 0.0);
}

// A side of exactly 8000 is still within the limit. For 4000 by 20000 the factor is 20000 / 8000 =
// 2.5, so the width becomes 1600. For 8001 by 10 the height would be 9.999 and rounds to 10, so
// its factor is exactly 1 while the x factor is 8001 / 8000.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageLoaderScaling,
                         testing::Values(ImageLoaderCase{640, 480, 640, 480, 1.0, 1.0},
                                         ImageLoaderCase{8000, 8000, 8000, 8000, 1.0, 1.0},
                                         ImageLoaderCase{8001, 10, 8000, 10, 8001.0 / 8000, 1.0},
                                         ImageLoaderCase{4000, 20000, 1600, 8000, 2.5, 2.5}));

TEST(ImageLoader, ReadsAFileScaledAndAsPixmap) {
  tavri::test::TempDir folder;
  const QString fileName = QString::fromStdString((folder.path() / "wide.png").string());
  const std::vector<char> bytes = imageLoaderPng(8001, 10).bytes;
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Closing writes out buffered bytes before the loader opens the same file by name.
  file.close();
  ImageLoader loader(fileName, nullptr);
  EXPECT_EQ(loader.readPixmap().size(), QSize(8000, 10));
  EXPECT_DOUBLE_EQ(loader.getScaleTransform()(0, 0), 8001.0 / 8000);
}

tavri::ms::ImageRecord imageLoaderTiff(int width, int height) {
  // Full colour instead of one bit, so the tests can recognise the blue after scaling.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  return imageLoaderEncoded(image, "TIFF", ".tif");
}

struct ImageLoaderTiffRoute {
  const char* name;
  int width, height;
  int vipsHandlers;   // handlers the stand-in plug-in made: whether "vips" was asked first
  QSize size;
};

class ImageLoaderTiffRoutes : public testing::TestWithParam<ImageLoaderTiffRoute> {};

// The stand-in cannot read TIFF: a TIFF over the limit is offered to "vips" first, then Qt's
// TIFF reader gives the image.
TEST_P(ImageLoaderTiffRoutes, OverTheLimitTheVipsPluginIsAskedFirst) {
  const ImageLoaderTiffRoute c = GetParam();
  // The counter is static and shared by the tests, so each test that checks it starts from zero.
  TestVipsImagePlugin::createdHandlers = 0;
  tavri::test::ScriptedPrompts prompts;
  const QImage image = ImageLoader(imageLoaderTiff(c.width, c.height), nullptr).readImage();
  EXPECT_EQ(image.size(), c.size);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(TestVipsImagePlugin::createdHandlers, c.vipsHandlers);
  // The plug-in declining a TIFF is not an error for the user as long as another reader succeeds.
  EXPECT_TRUE(prompts.boxes().empty());
}

// 9000 by 10 shrinks to 8000 wide; 10 * 8000 / 9000 = 8.89 rounds to 9.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageLoaderTiffRoutes,
                         testing::Values(ImageLoaderTiffRoute{"WithinTheLimit", 640, 480, 0, QSize(640, 480)},
                                         ImageLoaderTiffRoute{"OverTheLimit", 9000, 10, 1, QSize(8000, 9)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Eight bytes that are no TIFF despite the type. The test plug-in answers them with a green image
// of 3 by 2 pixels.
const tavri::ms::ImageRecord imageLoaderVipsOnly{{'T', 'E', 'S', 'T', 'V', 'I', 'P', 'S'}, "tif"};

TEST(ImageLoader, BytesOnlyTheVipsPluginReadsComeBackThroughItOnce) {
  TestVipsImagePlugin::createdHandlers = 0;
  tavri::test::ScriptedPrompts prompts;
  ImageLoader loader(imageLoaderVipsOnly, nullptr);
  const QImage image = loader.readImage();
  EXPECT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::green));
  // One handler shows that the plug-in was asked, and not a second time for the same image.
  EXPECT_EQ(TestVipsImagePlugin::createdHandlers, 1);
  EXPECT_TRUE(prompts.boxes().empty());
}

TEST(ImageLoader, AFileOnlyTheVipsPluginReadsIsReopenedForIt) {
  tavri::test::TempDir folder;
  const QString fileName = QString::fromStdString((folder.path() / "large.tif").string());
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The same eight bytes, now on disk, so the loader has to take the route by file name.
  file.write("TESTVIPS");
  file.close();
  EXPECT_EQ(ImageLoader(fileName, nullptr).readImage().size(), QSize(3, 2));
}

// Bytes without any image format under a believable type, so the reading fails on the content.
const tavri::ms::ImageRecord imageLoaderGarbage{{'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}, "png"};

TEST(ImageLoader, FailureOnAWorkerLogsOneLineAndOpensNoBox) {
  TestVipsImagePlugin::createdHandlers = 0;
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // Starts as a valid image, so the null check below proves that the worker's result has replaced
  // it.
  QImage image(1, 1, QImage::Format_RGB32);
  std::thread worker([&] { image = ImageLoader(imageLoaderGarbage, nullptr).readImage(); });
  // The worker writes to image through a reference; joining first keeps the checks from reading it
  // at the same time.
  worker.join();
  EXPECT_TRUE(image.isNull());
  EXPECT_TRUE(prompts.boxes().empty());
  // Even for bytes it cannot read the plug-in is asked once, before the loader gives up.
  EXPECT_EQ(TestVipsImagePlugin::createdHandlers, 1);
  EXPECT_THAT(log.messages("ImageLoader"),
              testing::ElementsAre(testing::StartsWith("ImageLoader: Error opening image file: ")));
}

TEST(ImageLoader, FailureOnTheGuiThreadShowsOneBoxAndLogsNothing) {
  tavri::test::ScriptedPrompts prompts;
  // The answer has to be queued before the read, because the box opens inside readPixmap().
  prompts.answer(QMessageBox::Ok);
  tavri::test::LogCapture log;
  ImageLoader loader(imageLoaderGarbage, nullptr);
  EXPECT_TRUE(loader.readPixmap().isNull());
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error opening image file");
  EXPECT_FALSE(prompts.boxes()[0].text.isEmpty());
  EXPECT_TRUE(log.messages("ImageLoader").empty());
}

TEST(ImageLoader, EmptyBytesFailOnceAndAFileThatIsMissingToo) {
  {
    // This capture ends with the block, so the second one below counts only the message of the
    // missing file.
    tavri::test::LogCapture log;
    std::thread worker(
        [] { EXPECT_TRUE(ImageLoader(tavri::ms::ImageRecord{}, nullptr).readImage().isNull()); });
    worker.join();
    EXPECT_EQ(log.messages("ImageLoader").size(), 1u);
  }
  tavri::test::LogCapture log;
  // Again on a worker, so that the failure goes to the log and not into a box.
  std::thread worker([] {
    EXPECT_TRUE(ImageLoader(QString("/nonexistent/none.png"), nullptr).readImage().isNull());
  });
  worker.join();
  EXPECT_EQ(log.messages("ImageLoader").size(), 1u);
}

}  // namespace
