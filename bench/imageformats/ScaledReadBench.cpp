// The "vips" image-format plug-in through Qt's image reader: a 50000 × 50000 tiled deflate
// BigTIFF read at 8000 × 8000, the size the program's image loader asks for (aim: 2 minutes
// and 1 GB at most). The TIFF is written once per process into the bench folder (a slow
// gradient, so that it stays small on disk) and removed at the end.
// Reference: bench/reference/scaled_read.py (libvips's own shrink of the same file).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <vips/vips.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchEnvironment.h"
#include "bench/ResidentMemory.h"

namespace {

std::string scaledReadBenchFile() {
  const auto side = tavri::bench::benchSize("TAVRI_BENCH_TIFF_SIDE", 50000);
  return (tavri::bench::benchFolder() / ("tavri_scaled_read_" + std::to_string(side) + ".tif")).string();
}

// Red along x, green along y, blue constant, in 256 steps over the side.
bool scaledReadBenchWrite(const std::string& file, int side) {
  VipsImage* xy = nullptr;
  VipsImage* scaled = nullptr;
  VipsImage* rgb = nullptr;
  VipsImage* bytes = nullptr;
  VipsImage* srgb = nullptr;
  const double step = 256.0 / side;
  const double factors[] = {step, step};
  const double offsets[] = {0, 0};
  bool written = vips_xyz(&xy, side, side, nullptr) == 0 &&
                 vips_linear(xy, &scaled, factors, offsets, 2, nullptr) == 0 &&
                 vips_bandjoin_const1(scaled, &rgb, 128.0, nullptr) == 0 &&
                 vips_cast_uchar(rgb, &bytes, nullptr) == 0 &&
                 vips_copy(bytes, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
                 vips_tiffsave(srgb, file.c_str(), "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, "tile", TRUE,
                               "tile_width", 256, "tile_height", 256, "bigtiff", TRUE, nullptr) == 0;
  for (VipsImage* image : {xy, scaled, rgb, bytes, srgb}) {
    if (image != nullptr) g_object_unref(image);
  }
  if (!written) std::fprintf(stderr, "writing %s failed: %s\n", file.c_str(), vips_error_buffer());
  return written;
}

void ScaledReadBigTiff(benchmark::State& state) {
  const std::string file = scaledReadBenchFile();
  const int target = static_cast<int>(state.range(0));
  QSize size;
  tavri::bench::resetPeakResident();
  const double before = tavri::bench::residentMB();
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(file), "vips");
    reader.setScaledSize(QSize(target, target));
    const QImage image = reader.read();
    if (image.isNull()) {
      state.SkipWithError(reader.errorString().toStdString().c_str());
      return;
    }
    size = image.size();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["width"] = size.width();
  state.counters["height"] = size.height();
  state.counters["peakMB"] = tavri::bench::peakResidentMB();
  state.counters["startMB"] = before;
}

BENCHMARK(ScaledReadBigTiff)->Arg(8000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 2;
  QCoreApplication application(argc, argv);
  QCoreApplication::addLibraryPath(TAVRI_PLUGIN_DIR);
  benchmark::Initialize(&argc, argv);
  const std::string file = scaledReadBenchFile();
  const int side = static_cast<int>(tavri::bench::benchSize("TAVRI_BENCH_TIFF_SIDE", 50000));
  if (!std::filesystem::exists(file) && !scaledReadBenchWrite(file, side)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(file);
  vips_shutdown();
  return 0;
}
