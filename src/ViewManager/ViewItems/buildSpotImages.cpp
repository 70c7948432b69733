#include "src/ViewManager/ViewItems/buildSpotImages.h"

#include <boost/container/flat_map.hpp>
#include <vtkType.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "src/ViewManager/ViewItems/SpotRasterLayout.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IonImage.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/SpotRasterMapper.h"
#include "tavri/utils/ParallelParts.h"

namespace {

constexpr std::size_t buildSpotImagesReservedRasters = 1000;
constexpr std::size_t buildSpotImagesLockedSpots = 4096;

double buildSpotImagesFillValue(const double* values, std::size_t count, double fillValue) {
  if (fillValue != std::numeric_limits<double>::lowest() || count == 0) return fillValue;
  const auto [low, high] = std::minmax_element(values, values + count);
  return spotImagesFillBelow(*low, *high);
}

std::vector<std::pair<std::size_t, std::size_t>> buildSpotImagesFillRuns(const SpotRasterLayout& layout) {
  std::vector<unsigned char> covered(static_cast<std::size_t>(layout.imageWidth() * layout.imageHeight()), 0);
  for (const auto& entry : layout.voxelSpots) covered[entry.first] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const auto begin = covered.begin();
  for (auto first = std::find(begin, covered.end(), 0); first != covered.end();) {
    const auto end = std::find(first, covered.end(), 1);
    runs.emplace_back(static_cast<std::size_t>(first - begin), static_cast<std::size_t>(end - begin));
    first = std::find(end, covered.end(), 0);
  }
  return runs;
}

std::vector<SpotRasterLayout::SpotRun> buildSpotImagesSpotRuns(const SpotRasterLayout& layout) {
  std::vector<SpotRasterLayout::SpotRun> runs;
  for (const auto& [voxel, spot] : layout.voxelSpots) {
    if (!runs.empty()) {
      auto& last = runs.back();
      if (last.voxel + last.length == voxel && last.spot + last.length == spot) {
        ++last.length;
        continue;
      }
    }
    runs.push_back({voxel, spot, 1});
  }
  return runs;
}

// shared holds spots, or is null when the caller keeps them only for the call.
std::shared_ptr<const std::vector<SpotRasterLayout>> buildSpotImagesLayouts(
    const std::vector<tavri::ms::Spot>& spots, const std::shared_ptr<const tavri::ms::SpotList>& shared,
    const std::shared_ptr<tavri::ms::Registration>& registration) {
  auto& cache = ViewDataCache::instance();
  const auto key =
      shared ? ViewDataCache::computeSharedKey(shared, registration) : ViewDataCache::computeKey(spots, registration);
  if (auto cached = cache.find(key)) return cached;

  std::vector<tavri::ms::SpotRasterMapper> mappers;
  std::vector<boost::container::flat_map<std::size_t, std::size_t>> pixelSpots;
  mappers.reserve(buildSpotImagesReservedRasters);
  pixelSpots.reserve(buildSpotImagesReservedRasters);
  std::unordered_map<std::int32_t, std::size_t> rasterIndex;
  // The mapper of the last spot's raster, unless that spot had none.
  std::optional<std::size_t> last;
  // Every spot asks the storage twice: taken per block of spots, its lock costs a thread that
  // reads the project meanwhile a wait per block rather than one per spot.
  const auto storage = registration->getStorage();
  std::unique_lock<std::recursive_mutex> held;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    if (storage && i % buildSpotImagesLockedSpots == 0) {
      if (held) held.unlock();
      held = std::unique_lock<std::recursive_mutex>(storage->getMutex());
    }
    // Spots come raster by raster, and a mapper tells a spot's raster itself: the last spot's
    // mapper is offered the next spot first, and only a spot it refuses is looked up by its
    // raster. The registration's raster index of each spot was read twice before.
    std::size_t mapper = 0;
    std::size_t entry = 0;
    bool taken = false;
    if (last) {
      const std::size_t held = mappers[*last].size();
      entry = mappers[*last].addSpot(spots[i], static_cast<double>(i));
      taken = mappers[*last].size() > held;
      mapper = *last;
    }
    if (!taken) {
      const auto raster = registration->getMeasurementRasterIndex(spots[i]);
      auto found = rasterIndex.find(raster);
      if (found == rasterIndex.end()) {
        mappers.emplace_back(registration);
        pixelSpots.emplace_back();
        found = rasterIndex.emplace(raster, mappers.size() - 1).first;
      }
      mapper = found->second;
      entry = mappers[mapper].addSpot(spots[i], static_cast<double>(i));
      // A spot without a raster goes to no mapper's pixels: the next one is looked up again.
      last = raster == -1 ? std::nullopt : std::optional<std::size_t>(mapper);
    }
    auto& spotsOfPixels = pixelSpots[mapper];
    // Pixel indexes grow by one per spot taken; a refused spot's 0 keeps the first spot.
    if (spotsOfPixels.empty() || spotsOfPixels.rbegin()->first < entry) {
      spotsOfPixels.emplace_hint(spotsOfPixels.end(), entry, i);
    } else {
      spotsOfPixels.emplace(entry, i);
    }
  }
  if (held) held.unlock();
  std::vector<SpotRasterLayout> layouts;
  layouts.reserve(mappers.size());
  for (std::size_t r = 0; r < mappers.size(); ++r) {
    SpotRasterLayout& layout = layouts.emplace_back(mappers[r]);
    const auto& spotsOfPixels = pixelSpots[r];
    // A raster whose pixels and spots do not pair up draws nothing.
    if (mappers[r].size() == 0 || mappers[r].size() != spotsOfPixels.size()) continue;
    const auto entries = mappers[r].begin();
    layout.voxelSpots.reserve(spotsOfPixels.size());
    for (const auto& [pixel, spot] : spotsOfPixels) {
      const auto& entry = entries[static_cast<std::ptrdiff_t>(pixel)];
      const auto column = static_cast<std::size_t>(entry.x - layout.xOrigin + 2);
      const auto row = static_cast<std::size_t>(entry.y - layout.yOrigin + 2);
      layout.voxelSpots.emplace_back(row * static_cast<std::size_t>(layout.imageWidth()) + column, spot);
    }
    layout.fillRuns = buildSpotImagesFillRuns(layout);
    layout.spotRuns = buildSpotImagesSpotRuns(layout);
  }
  cache.insert(key, layouts);
  return std::make_shared<const std::vector<SpotRasterLayout>>(std::move(layouts));
}

std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSpotImagesOf(
    const double* values, std::size_t count, const std::vector<tavri::ms::Spot>& spots,
    const std::shared_ptr<const tavri::ms::SpotList>& shared,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue,
    const std::vector<vtkSmartPointer<vtkExtendedImageData>>& reuse) {
  fillValue = buildSpotImagesFillValue(values, count, fillValue);
  const auto fill = static_cast<float>(fillValue);
  std::vector<vtkSmartPointer<vtkExtendedImageData>> images;
  const auto layouts = buildSpotImagesLayouts(spots, shared, registration);
  for (const auto& layout : *layouts) {
    if (layout.voxelSpots.empty()) continue;
    const int extent[6] = {0, static_cast<int>(layout.imageWidth()) - 1, 0, static_cast<int>(layout.imageHeight()) - 1,
                           0, 0};
    vtkSmartPointer<vtkExtendedImageData> image;
    if (images.size() < reuse.size() && reuse[images.size()] &&
        std::equal(extent, extent + 6, reuse[images.size()]->GetExtent())) {
      // Its scalars, held by it alone, keep their memory through the allocation.
      image = reuse[images.size()];
    } else {
      image = vtkSmartPointer<vtkExtendedImageData>::New();
      image->SetExtent(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
    }
    // Every voxel is either a spot's or in a fill run: the image is written once.
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* voxels = static_cast<float*>(image->GetScalarPointer());
    for (const auto& [first, end] : layout.fillRuns) std::fill(voxels + first, voxels + end, fill);
    // A value list shorter than the spot list leaves the spots without a value at the fill. A
    // large image's runs are rounded in consecutive parts, each on the first thread free for it:
    // one thread took 1-2 ms for the 10^6 spots of an image, streaming 12 MB.
    const auto& runs = layout.spotRuns;
    const std::size_t parts = tavri::utils::streamingPartCount(layout.voxelSpots.size());
    tavri::utils::forEachPart(runs.size(), std::min(parts, runs.size()), 1,
                              [&](std::size_t, std::size_t begin, std::size_t end) {
                                for (std::size_t r = begin; r < end; ++r) {
                                  const auto& run = runs[r];
                                  float* to = voxels + run.voxel;
                                  const std::size_t valued =
                                      run.spot < count ? std::min(run.length, count - run.spot) : 0;
                                  if (valued != 0) tavri::ms::IonImage::narrow(values + run.spot, valued, to);
                                  std::fill(to + valued, to + run.length, fill);
                                }
                              },
                              tavri::utils::PartThreads::firstFree);
    tavri::ms::TransformMatrix offset;
    offset(0, 3) = static_cast<double>(layout.xOrigin) - 2.0;
    offset(1, 3) = static_cast<double>(layout.yOrigin) - 2.0;
    image->SetMatrix(tavri::ms::multiplyTransforms(layout.pixelToWorld, offset));
    image->Modified();
    images.push_back(image);
  }
  return images;
}

}  // namespace

std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSpotImages(
    const std::vector<double>& values, const std::vector<tavri::ms::Spot>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue) {
  return buildSpotImages(values.data(), values.size(), spots, registration, fillValue);
}

std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSharedSpotImages(
    const std::vector<double>& values, const std::shared_ptr<const tavri::ms::SpotList>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue) {
  return buildSpotImagesOf(values.data(), values.size(), spots->toVector(), spots, registration, fillValue, {});
}

void prepareSharedSpotImages(const std::shared_ptr<const tavri::ms::SpotList>& spots,
                             const std::shared_ptr<tavri::ms::Registration>& registration) {
  buildSpotImagesLayouts(spots->toVector(), spots, registration);
}

std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSpotImages(
    const double* values, std::size_t count, const std::vector<tavri::ms::Spot>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue,
    const std::vector<vtkSmartPointer<vtkExtendedImageData>>& reuse) {
  return buildSpotImagesOf(values, count, spots, nullptr, registration, fillValue, reuse);
}

double spotImagesFillBelow(double lowest, double highest) {
  double step = (highest - lowest) / 255.0;
  if (step < 1e-8) step = 0.1;
  return lowest - step;
}

vtkSmartPointer<vtkExtendedImageData> createFilledImage(int width, int height, int depth, float fillValue) {
  auto image = vtkSmartPointer<vtkExtendedImageData>::New();
  image->SetExtent(0, width - 1, 0, height - 1, 0, depth - 1);
  image->AllocateScalars(VTK_FLOAT, 1);
  auto* voxels = static_cast<float*>(image->GetScalarPointer());
  std::fill(voxels, voxels + static_cast<std::size_t>(width) * height * depth, fillValue);
  return image;
}
