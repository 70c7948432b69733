// Region exchange files of 10,000 regions with outlines of 1,000 points each, written and read
// back, plain and compressed. Not critical; seconds and peak memory are reported. The reader
// holds the whole text and a compact tree of it, a few words per value.
//
// Peak memory is the process's high-water mark: run one benchmark per process for its own figure,
//   build/bench/tavri_io_bench --benchmark_filter=RegionExchangeRead/compressed
// The files stay in /tmp/tavri-region-exchange/ for bench/reference/region_exchange.py.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/io/RegionExport.h"
#include "tavri/ms/io/RegionImport.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr int kRegionExchangeRegions = 10000;
constexpr int kRegionExchangePoints = 1000;
constexpr std::size_t kRegionExchangeImageBytes = 4 << 20;

const std::filesystem::path kRegionExchangeFolder = "/tmp/tavri-region-exchange";

double regionExchangePeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kibibytes on Linux
}

// One project for every benchmark: regions under the root region, each a circle of its own.
class RegionExchangeProject {
public:
  RegionExchangeProject() {
    std::filesystem::create_directories(kRegionExchangeFolder);
    const auto fileName = (kRegionExchangeFolder / "project.tvl").string();
    // Building the project takes minutes: a complete one from an earlier run is opened instead.
    if (std::filesystem::exists(fileName)) {
      try {
        storage_ = tavri::ms::storage::hdf5::HDF5Storage::create(
            std::make_shared<tavri::ms::storage::hdf5::HDF5File>(fileName, false), tavri::ms::storage::hdf5::Hdf5Path());
        root_ = storage_->getRootRegion();
        const auto images = storage_->getOpticalImages();
        if (root_->getSubRegions().size() == kRegionExchangeRegions && images.size() == 1) {
          image_ = images.front();
          return;
        }
      } catch (const std::exception&) {
        // An interrupted earlier run: build the project again.
      }
      root_.reset();
      storage_.reset();
      std::filesystem::remove(fileName);
    }
    build(fileName);
  }

  void build(const std::string& fileName) {
    storage_ = tavri::test::buildProject(fileName, {100.0, 200.0},
                                         std::vector<std::vector<float>>(100, {1.0f, 2.0f}));
    tavri::ms::ImageRecord image;
    image.bytes.resize(kRegionExchangeImageBytes);
    for (std::size_t k = 0; k < image.bytes.size(); ++k) image.bytes[k] = static_cast<char>(k * 31 + k / 7);
    image.type = ".png";
    image_ = storage_->addOpticalImage(tavri::ms::ObjectName("Section"), image, {}, {}, {0});
    const auto root = storage_->getRootRegion();
    storage_->setBulkChange(true);
    for (int region = 0; region < kRegionExchangeRegions; ++region) {
      tavri::ms::PolygonSet::Polygon circle;
      for (int k = 0; k < kRegionExchangePoints; ++k) {
        const double angle = 2.0 * M_PI * k / kRegionExchangePoints;
        circle.push_back({1000.0 * (region % 100) + 400.0 * std::cos(angle), 1000.0 * (region / 100) + 400.0 * std::sin(angle)});
      }
      tavri::ms::PolygonSet outline;
      outline.addPolygon(circle);
      storage_->addRegion(*root, tavri::ms::ObjectName("Region " + std::to_string(region)),
                          {static_cast<std::uint64_t>(region % 100)}, outline);
    }
    storage_->setBulkChange(false);
    storage_->flush();
    root_ = root;
  }

  std::string fileName(bool compress) const {
    return (kRegionExchangeFolder / (compress ? "regions-compressed.tvx" : "regions-plain.tvx")).string();
  }
  void write(bool compress) const {
    tavri::ms::io::RegionExport exporter(root_, image_);
    exporter.setCompress(compress);
    exporter.write(fileName(compress));
  }

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::Region> root_;
  std::shared_ptr<tavri::ms::OpticalImage> image_;
};

const RegionExchangeProject& regionExchangeProject() {
  static const RegionExchangeProject project;
  return project;
}

void RegionExchangeWrite(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const auto& project = regionExchangeProject();
  for (auto _ : state) project.write(compress);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(project.fileName(compress)));
  state.counters["peak_rss_mib"] = regionExchangePeakMiB();
}

void RegionExchangeRead(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const auto& project = regionExchangeProject();
  // A file of an earlier run serves: writing one takes minutes.
  if (!std::filesystem::exists(project.fileName(compress))) project.write(compress);
  for (auto _ : state) {
    auto data = std::make_shared<tavri::ms::io::RegionImportData>();
    tavri::ms::io::readRegionExchangeFile(data, project.fileName(compress));
    benchmark::DoNotOptimize(data->getRegions().size());
  }
  state.counters["peak_rss_mib"] = regionExchangePeakMiB();
}

BENCHMARK(RegionExchangeWrite)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(RegionExchangeRead)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
