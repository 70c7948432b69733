#include "imageformats/VipsImageHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <vips/vips.h>

#include <cstdio>
#include <cstring>

#include "tavri/utils/Logger.h"

// Members of the handler's state: not file-local.
struct VipsImageHandlerUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using VipsImageHandlerImage = std::unique_ptr<VipsImage, VipsImageHandlerUnref>;
using VipsImageHandlerSource = std::unique_ptr<VipsSource, VipsImageHandlerUnref>;

// A device streamed into libvips; positions are counted from where the image starts.
struct VipsImageHandlerStream {
  QIODevice* device = nullptr;
  qint64 start = 0;
};

namespace {

const tavri::utils::Logger vipsImageHandlerLog("VipsImageHandler");

// libvips keeps its last errors in one process-wide buffer: the log gets ours, the buffer is emptied.
void vipsImageHandlerFail(const char* message) {
  vipsImageHandlerLog.error() << message;
  vips_error_clear();
}

gint64 vipsImageHandlerRead(VipsSourceCustom*, void* buffer, gint64 length, void* data) {
  auto* stream = static_cast<VipsImageHandlerStream*>(data);
  return stream->device->read(static_cast<char*>(buffer), length);
}

gint64 vipsImageHandlerSeek(VipsSourceCustom*, gint64 offset, int whence, void* data) {
  auto* stream = static_cast<VipsImageHandlerStream*>(data);
  QIODevice* device = stream->device;
  // libvips then reads the whole stream into memory, which a pipe needs anyway.
  if (device->isSequential()) return -1;
  qint64 target = -1;
  if (whence == SEEK_SET) target = stream->start + offset;
  if (whence == SEEK_CUR) target = device->pos() + offset;
  if (whence == SEEK_END) target = device->size() + offset;
  if (target < stream->start || target > device->size() || !device->seek(target)) return -1;
  return target - stream->start;
}

// Leaves the device at its end: a handler serves one read.
void vipsImageHandlerConsume(QIODevice* device) {
  if (!device->isSequential()) {
    device->seek(device->size());
    return;
  }
  char chunk[65536];
  while (device->read(chunk, sizeof chunk) > 0) {
  }
}

// Four 8-bit bands, red, green, blue and alpha, as Format_RGBA8888 holds them; opaque without alpha.
VipsImage* vipsImageHandlerToRgba(VipsImage* image, bool hasAlpha) {
  VipsImage* bands = nullptr;
  if (vips_extract_band(image, &bands, 0, "n", hasAlpha ? 4 : 3, nullptr) != 0) return nullptr;
  VipsImageHandlerImage colour(bands);
  if (hasAlpha) return colour.release();
  VipsImage* rgba = nullptr;
  if (vips_bandjoin_const1(colour.get(), &rgba, 255.0, nullptr) != 0) return nullptr;
  return rgba;
}

struct VipsImageHandlerTarget {
  uchar* bits;
  qsizetype bytesPerLine;
};

int vipsImageHandlerCopyRows(VipsRegion* region, VipsRect* area, void* data) {
  const auto* target = static_cast<const VipsImageHandlerTarget*>(data);
  const std::size_t bytes = static_cast<std::size_t>(area->width) * 4;
  for (int y = area->top; y < area->top + area->height; ++y) {
    std::memcpy(target->bits + y * target->bytesPerLine + area->left * 4, VIPS_REGION_ADDR(region, area->left, y),
                bytes);
  }
  return 0;
}

}  // namespace

struct VipsImageHandler::State {
  VipsImageHandlerStream stream;
  VipsImageHandlerSource source;       // the decoded image reads from it
  VipsImageHandlerImage decodedImage;  // sRGB, 8 bits per band
  QSize imageSize{-1, -1};
  QSize scaledSize{-1, -1};            // (-1, -1): full size
};

VipsImageHandler::VipsImageHandler() : state_(std::make_unique<State>()) {}

VipsImageHandler::~VipsImageHandler() = default;

QByteArray VipsImageHandler::name() const {
  return "vips";
}

bool VipsImageHandler::canReadDevice(QIODevice* device) {
  if (device == nullptr) {
    qWarning("VipsImageHandler::canRead() called with no device");
    return false;
  }
  const QByteArray head = device->peek(4);
  return head == QByteArray("II*\0", 4) || head == QByteArray("II+\0", 4) || head == QByteArray("MM\0*", 4);
}

bool VipsImageHandler::canRead() const {
  if (state_->decodedImage) return true;
  if (!canReadDevice(device())) return false;
  setFormat("vips");
  return true;
}

bool VipsImageHandler::load() const {
  State& state = *state_;
  if (state.decodedImage) return true;
  QIODevice* device = this->device();
  if (!canReadDevice(device)) return false;
  // A file is opened by its name: a device's bytes would not fit a QByteArray beyond 2 GiB.
  // Only the TIFF loader is asked, so no part of the name is taken as loader options.
  auto* file = qobject_cast<QFile*>(device);
  if (file != nullptr && file->pos() == 0 && QFileInfo(file->fileName()).isNativePath()) {
    state.source.reset(vips_source_new_from_file(QFile::encodeName(file->fileName()).constData()));
  } else {
    state.stream = {device, device->pos()};
    VipsSourceCustom* custom = vips_source_custom_new();
    g_signal_connect(custom, "read", G_CALLBACK(vipsImageHandlerRead), &state.stream);
    g_signal_connect(custom, "seek", G_CALLBACK(vipsImageHandlerSeek), &state.stream);
    state.source.reset(VIPS_SOURCE(custom));
  }
  // Sequential: the image is decoded top to bottom once, never held whole.
  VipsImage* raw = nullptr;
  const bool decoded = state.source && vips_tiffload_source(state.source.get(), &raw, "access",
                                                            VIPS_ACCESS_SEQUENTIAL, nullptr) == 0;
  VipsImageHandlerImage loaded(raw);
  VipsImage* converted = nullptr;
  if (!decoded || vips_colourspace(loaded.get(), &converted, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    vipsImageHandlerFail("Colorspace transformation failed");
    state.source.reset();
    return false;
  }
  VipsImageHandlerImage srgb(converted);
  // 16-bit and float samples already are sRGB values; the copy takes 8 bits per band.
  if (vips_image_get_format(srgb.get()) != VIPS_FORMAT_UCHAR) {
    VipsImage* cast = nullptr;
    if (vips_cast_uchar(srgb.get(), &cast, nullptr) != 0) {
      vipsImageHandlerFail("Colorspace transformation failed");
      state.source.reset();
      return false;
    }
    srgb.reset(cast);
  }
  state.decodedImage = std::move(srgb);
  state.imageSize = QSize(vips_image_get_width(state.decodedImage.get()), vips_image_get_height(state.decodedImage.get()));
  return true;
}

bool VipsImageHandler::read(QImage* image) {
  if (!load()) return false;
  State& state = *state_;
  VipsImage* source = state.decodedImage.get();
  VipsImageHandlerImage resized;
  if (state.scaledSize.width() >= 0 && state.scaledSize.height() >= 0 && state.scaledSize != state.imageSize) {
    const double hscale = static_cast<double>(state.scaledSize.width()) / state.imageSize.width();
    const double vscale = static_cast<double>(state.scaledSize.height()) / state.imageSize.height();
    VipsImage* out = nullptr;
    if (vips_resize(source, &out, hscale, "vscale", vscale, nullptr) != 0) {
      vipsImageHandlerFail("Vips Error: Resize Failed");
      return false;
    }
    resized.reset(out);
    source = out;
  }
  // libvips may round the requested size.
  const int width = vips_image_get_width(source);
  const int height = vips_image_get_height(source);
  if (image->size() != QSize(width, height) || image->format() != QImage::Format_RGBA8888) {
    *image = QImage(width, height, QImage::Format_RGBA8888);
  }
  const bool hasAlpha = vips_image_hasalpha(source) != 0;
  VipsImageHandlerImage rgba(vipsImageHandlerToRgba(source, hasAlpha));
  // Rows come in strips from top to bottom, computed on libvips's worker threads.
  VipsImageHandlerTarget target{image->bits(), image->bytesPerLine()};
  if (!rgba || image->isNull() || vips_sink_disc(rgba.get(), vipsImageHandlerCopyRows, &target) != 0) {
    vipsImageHandlerFail("VIPS Error: Preparing region");
    return false;
  }
  rgba.reset();
  resized.reset();
  state.decodedImage.reset();
  state.source.reset();
  vipsImageHandlerConsume(device());
  return true;
}

QVariant VipsImageHandler::option(ImageOption option) const {
  if (option == Size) return load() ? QVariant(state_->imageSize) : QVariant();
  if (option == ImageFormat) return QVariant(static_cast<int>(QImage::Format_RGBA8888));
  return QVariant();
}

void VipsImageHandler::setOption(ImageOption option, const QVariant& value) {
  if (option == ScaledSize) state_->scaledSize = value.toSize();
}

bool VipsImageHandler::supportsOption(ImageOption option) const {
  return option == Size || option == ScaledSize || option == ImageFormat;
}
