// The "vips" image-format plug-in, loaded through Qt's plug-in mechanism from the build's
// plug-in folder, reading TIFF fixtures that libvips writes.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "tests/imageformats/GridTiff.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using tavri::test::GridTiffOptions;
using tavri::test::GridTiffSamples;

const QString scaledImagePluginFile = QStringLiteral(TAVRI_PLUGIN_DIR "/imageformats/libscaledimageplugin.so");

QImageIOPlugin* scaledImagePlugin() {
  // Static, so that all tests share one loader and the plug-in object it owns; callers must not
  // delete the result. A failed load gives null here and the reason in the test's output.
  static QPluginLoader loader(scaledImagePluginFile);
  auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
  EXPECT_NE(plugin, nullptr) << loader.errorString().toStdString();
  return plugin;
}

class ScaledImagePluginTest : public testing::Test {
protected:
  QString write(const char* name, int width, int height, const GridTiffOptions& options) {
    const QString fileName = QString::fromStdString((folder_.path() / name).string());
    tavri::test::writeGridTiff(fileName, width, height, options);
    return fileName;
  }

  static QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // Each test has its own fixture object and so its own folder, which lets tests reuse file names.
  tavri::test::TempDir folder_;
};

TEST(ScaledImagePlugin, MetadataNamesTheVipsFormatForTiff) {
  // The metadata is read from the library file without creating the plug-in object, so this checks
  // what Qt sees before it decides to load it.
  const QJsonObject meta = QPluginLoader(scaledImagePluginFile).metaData();
  EXPECT_EQ(meta.value("IID").toString(), "org.qt-project.Qt.QImageIOHandlerFactoryInterface");
  EXPECT_EQ(meta.value("className").toString(), "ScaledImagePlugin");
  // Qt packs its version as one byte each for major, minor and patch; the shift drops the patch,
  // so 5.15.2, 0x050F02, is compared as 0x050F.
  EXPECT_EQ(meta.value("version").toInt() >> 8, QT_VERSION >> 8);   // the Qt the plug-in was built with
  EXPECT_FALSE(meta.value("debug").toBool());
  const QJsonObject data = meta.value("MetaData").toObject();
  EXPECT_EQ(data.value("Keys").toArray(), QJsonArray({"vips"}));
  EXPECT_EQ(data.value("MimeTypes").toArray(), QJsonArray({"image/tiff"}));
}

struct ScaledImagePluginSignature {
  const char* name;
  QByteArray head;
  bool readable;
};

class ScaledImagePluginSignatures : public testing::TestWithParam<ScaledImagePluginSignature> {};

TEST_P(ScaledImagePluginSignatures, DecideWhatItOffersToReadUnasked) {
  // The filler makes every input longer than a signature. The three-byte head is therefore
  // followed by a byte of value 1 where a little-endian TIFF has a zero.
  QByteArray bytes = GetParam().head + QByteArray(60, '\x01');
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // An empty format name asks the plug-in to judge by the content alone.
  const auto capabilities = scaledImagePlugin()->capabilities(&buffer, QByteArray());
  // The two checks together demand exactly CanRead or no capability at all; any additional flag,
  // such as CanWrite, would fail them.
  EXPECT_EQ(capabilities == QImageIOPlugin::CanRead, GetParam().readable);
  EXPECT_EQ(capabilities == QImageIOPlugin::Capabilities(), !GetParam().readable);
  EXPECT_EQ(buffer.pos(), 0);   // peeked, not consumed
}

// The lengths are given because some heads contain a zero byte, at which a QByteArray made from a
// plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Heads, ScaledImagePluginSignatures,
    testing::Values(ScaledImagePluginSignature{"LittleEndianTiff", QByteArray("II*\0", 4), true},
                    ScaledImagePluginSignature{"LittleEndianBigTiff", QByteArray("II+\0", 4), true},
                    ScaledImagePluginSignature{"BigEndianTiff", QByteArray("MM\0*", 4), true},
                    ScaledImagePluginSignature{"BigEndianBigTiffIsNotRead", QByteArray("MM\0+", 4), false},
                    ScaledImagePluginSignature{"Png", QByteArray("\x89PNG", 4), false},
                    ScaledImagePluginSignature{"ShortOfFourBytes", QByteArray("II*", 3), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledImagePlugin, AskedByNameItTakesAnyDataButReadsOnlyTiff) {
  QImage png(8, 8, QImage::Format_RGB32);
  png.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(png.save(&buffer, "PNG"));
  // Closing and reopening puts the position back to the start and changes the buffer from writing
  // to reading.
  buffer.close();
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  EXPECT_EQ(scaledImagePlugin()->capabilities(&buffer, "vips"), QImageIOPlugin::CanRead);
  // The caller owns the handler that create returns, while the device stays the caller's and must
  // outlive it.
  std::unique_ptr<QImageIOHandler> handler(scaledImagePlugin()->create(&buffer, "vips"));
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED   // the name Qt 5 still asks handlers for
  EXPECT_EQ(handler->name(), "vips");
  QT_WARNING_POP
  EXPECT_FALSE(handler->canRead());
  QImage image;
  EXPECT_FALSE(handler->read(&image));
  EXPECT_FALSE(handler->option(QImageIOHandler::Size).isValid());
  // Qt's reader forced to the format gives no image either.
  buffer.seek(0);
  QImageReader reader(&buffer, "vips");
  EXPECT_TRUE(reader.read().isNull());
}

// The size the program's loader asks for images ten times over its limit: libvips shrinks the
// tiles while they stream in, the full-resolution picture never exists.
TEST_F(ScaledImagePluginTest, AHugeTiledBigTiffIsReadAtTheScaledSize) {
  // The options are, in order, BigTIFF, tiled, alpha and sample type. Uncompressed, this picture
  // would take 30000 × 20000 × 3 bytes, 1.8 GB; the uniform cells deflate well.
  const QString fileName = write("huge.tif", 30000, 20000, {true, true, false, GridTiffSamples::uchar});
  // Naming the format selects the plug-in; without it Qt's own TIFF reader could take the file.
  QImageReader reader(fileName, "vips");
  reader.setScaledSize(QSize(3000, 2000));
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(image.size(), QSize(3000, 2000));
  EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
  tavri::test::expectGridCentres(image, false, 2);
}

TEST_F(ScaledImagePluginTest, EachAxisGetsItsOwnFactorAndTheSizeFromBeforeReading) {
  const QString fileName = write("wide.tif", 4000, 1000, {});
  QImageReader reader(fileName, "vips");
  EXPECT_EQ(reader.size(), QSize(4000, 1000));   // the full size, before any scaling
  reader.setScaledSize(QSize(1000, 500));        // factors 0.25 and 0.5
  const QImage image = reader.read();
  EXPECT_EQ(image.size(), QSize(1000, 500));
  tavri::test::expectGridCentres(image, false, 2);
}

TEST_F(ScaledImagePluginTest, AtItsOwnSizeEveryPixelIsTheFilesAlsoAtCellBorders) {
  const QString fileName = write("full.tif", 50, 40, {});
  QImageReader reader(fileName, "vips");
  reader.setScaledSize(QSize(50, 40));
  const QImage image = reader.read();
  ASSERT_EQ(image.size(), QSize(50, 40));
  // Counting gives one figure for all 2000 pixels instead of a message for each. There is no
  // tolerance, as reading at the file's own size must not blend the 10 × 8 pixel cells at their
  // borders.
  int differing = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) differing += image.pixelColor(x, y) != tavri::test::gridColourAt(x, y, 50, 40, false);
  }
  EXPECT_EQ(differing, 0);
}

struct ScaledImagePluginSamples {
  const char* name;
  GridTiffOptions options;
};

class ScaledImagePluginColours : public testing::TestWithParam<ScaledImagePluginSamples> {
protected:
  tavri::test::TempDir folder_;
};

TEST_P(ScaledImagePluginColours, ComeOutAsEightBitRgba) {
  const QString fileName = QString::fromStdString((folder_.path() / "samples.tif").string());
  tavri::test::writeGridTiff(fileName, 100, 50, GetParam().options);
  QImageReader reader(fileName, "vips");
  // Halving both sides still leaves whole cells, 10 × 5 pixels each, as the check of the centres
  // needs.
  reader.setScaledSize(QSize(50, 25));
  const QImage image = reader.read();
  ASSERT_EQ(image.size(), QSize(50, 25)) << reader.errorString().toStdString();
  EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
  // Alpha has to match exactly even after scaling and conversion from 16 bits; only the colours
  // get the tolerance of 2.
  tavri::test::expectGridCentres(image, GetParam().options.alpha, 2);
}

// Layout varies along with the samples: the 16-bit case with alpha is tiled and the float case is
// a BigTIFF, so these paths meet more than plain 8-bit strips.
INSTANTIATE_TEST_SUITE_P(
    Samples, ScaledImagePluginColours,
    testing::Values(ScaledImagePluginSamples{"EightBit", {}},
                    ScaledImagePluginSamples{"EightBitWithAlpha", {false, false, true, GridTiffSamples::uchar}},
                    ScaledImagePluginSamples{"SixteenBit", {false, false, false, GridTiffSamples::ushort}},
                    ScaledImagePluginSamples{"SixteenBitWithAlpha", {false, true, true, GridTiffSamples::ushort}},
                    ScaledImagePluginSamples{"Float", {true, false, false, GridTiffSamples::floating}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that must not be read: the plug-in opens a file by its name, so that files beyond
// the 2 GiB a QByteArray holds are read too.
class ScaledImagePluginUnreadableFile : public QFile {
public:
  using QFile::QFile;

protected:
  qint64 readData(char* data, qint64 size) override {
    // The single permitted read serves the look at the signature. If the decoder took its data
    // from this device as well, it would get an error and the image would be null.
    if (reads_++ == 0) return QFile::readData(data, size);
    return -1;
  }

private:
  int reads_ = 0;
};

// A pipe: read once from front to back, no seeking, no size.
class ScaledImagePluginPipe : public QIODevice {
public:
  explicit ScaledImagePluginPipe(QByteArray bytes) : bytes_(std::move(bytes)) {}
  bool isSequential() const override { return true; }
  // QIODevice may hold bytes it has already fetched in its own buffer, so the base class's count
  // is added; otherwise the device could seem at its end too early.
  qint64 bytesAvailable() const override { return bytes_.size() - offset_ + QIODevice::bytesAvailable(); }

protected:
  qint64 readData(char* data, qint64 size) override {
    // Hands out no more than is left: with 10 bytes remaining, a request for 4096 gets 10, and the
    // next one gets 0.
    const qint64 count = std::min<qint64>(size, bytes_.size() - offset_);
    std::memcpy(data, bytes_.constData() + offset_, static_cast<std::size_t>(count));
    offset_ += count;
    return count;
  }
  // Pure virtual in QIODevice, so it has to be defined; the pipe refuses all writing.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray bytes_;
  qint64 offset_ = 0;
};

TEST_F(ScaledImagePluginTest, FilesAreOpenedByNameAndOtherDevicesStreamed) {
  const QString fileName = write("device.tif", 200, 100, {false, true, false, GridTiffSamples::uchar});
  // The buffer works directly on this array, which must outlive it, while the pipe keeps its own
  // copy and offset.
  QByteArray bytes = bytesOf(fileName);
  ScaledImagePluginUnreadableFile file(fileName);
  QBuffer buffer(&bytes);
  ScaledImagePluginPipe pipe(bytes);
  for (QIODevice* device : std::initializer_list<QIODevice*>{&file, &buffer, &pipe}) {
    SCOPED_TRACE(device == &file ? "file" : device == &buffer ? "buffer" : "pipe");
    // Unbuffered: the signature is peeked by the one read the file allows.
    ASSERT_TRUE(device->open(device == &file ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly));
    // The same size and colours are expected from all three devices, so the way the data arrives
    // must not affect the picture.
    QImageReader reader(device, "vips");
    reader.setScaledSize(QSize(100, 50));
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(100, 50)) << reader.errorString().toStdString();
    tavri::test::expectGridCentres(image, false, 2);
    EXPECT_TRUE(device->atEnd());   // consumed: a handler serves one read
  }
}

TEST_F(ScaledImagePluginTest, AHandlerServesOneRead) {
  QByteArray bytes = bytesOf(write("once.tif", 20, 10, {}));
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // Works on the handler directly, as QImageReader would hide what the handler itself answers
  // before and after its read.
  std::unique_ptr<QImageIOHandler> handler(scaledImagePlugin()->create(&buffer, "vips"));
  EXPECT_TRUE(handler->canRead());
  EXPECT_EQ(handler->format(), "vips");
  EXPECT_TRUE(handler->supportsOption(QImageIOHandler::ScaledSize));
  EXPECT_FALSE(handler->supportsOption(QImageIOHandler::ClipRect));
  EXPECT_EQ(handler->option(QImageIOHandler::ImageFormat).toInt(), QImage::Format_RGBA8888);
  // Asked before read(), because the handler has to find the size without using up its one read.
  EXPECT_EQ(handler->option(QImageIOHandler::Size).toSize(), QSize(20, 10));
  QImage image;
  EXPECT_TRUE(handler->read(&image));
  EXPECT_EQ(image.size(), QSize(20, 10));
  // A fresh image shows that the refused read also leaves its target untouched.
  QImage second;
  EXPECT_FALSE(handler->read(&second));
  EXPECT_TRUE(second.isNull());
}

TEST_F(ScaledImagePluginTest, UndecodableDataIsLoggedOnItsChannel) {
  // The head is that of a little-endian TIFF, so the data passes the signature check and fails
  // only when libvips tries to decode the filler.
  QByteArray bytes = QByteArray("II*\0", 4) + QByteArray(100, '\x07');
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // Set up before the reader runs, so that the message logged during the failing read is caught.
  tavri::test::LogCapture log;
  QImageReader reader(&buffer, "vips");
  EXPECT_TRUE(reader.read().isNull());
  // ElementsAre demands exactly this one message on the channel, so a second report of the same
  // failure would fail the test too.
  EXPECT_THAT(log.messages("VipsImageHandler"), testing::ElementsAre("Colorspace transformation failed"));
}

}  // namespace
