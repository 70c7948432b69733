/*
 * Rates each mass bin by how closely its image over the region spots resembles the image of the
 * bin before it. run reads the images in blocks of bins, normalises each and scales it to unit
 * length, takes the inverse Euclidean distance to the previous image as the rating, and finally
 * maps the ratings to 0 to 1 and stores them with a threshold of 0.75. The bins must be visited in
 * ascending order, because the previous image is carried from one block to the next.
 */
#include "tavri/ms/tools/ToolDev.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"

namespace tavri::ms::tools {

namespace {

constexpr std::uint64_t kToolDevBlockBins = 16;

}  // namespace

ToolDev::ToolDev(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                 std::shared_ptr<Normalization> normalization, std::vector<std::shared_ptr<AbstractRegion>> regions,
                 std::string name)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      regions_(std::move(regions)) {}

ToolDev::~ToolDev() = default;

bool ToolDev::run(Callback& callback) {
  callback.status(0, 1, "Doing scientific stuff");
  if (!spectraGroup_) return fail(callback, "No valid SpectraGroup");
  const std::shared_ptr<SamplePositions> massAxis = spectraGroup_->getGlobalMassAxis();
  std::vector<double> axis;
  massAxis->getPositions(axis);
  const std::uint64_t bins = axis.size();
  SpotList spots;
  for (const auto& region : regions_) spots.add(region->getSpots().toVector());

  // The divisor of every listed spot; 0 marks a spot without a usable factor.
  std::vector<double> factors(spectraGroup_->getSpots().size(), 1.0);
  if (normalization_) factors = normalization_->getValues();
  std::vector<double> divisors(spots.size(), 0.0);
  for (std::size_t k = 0; k < spots.size(); ++k) {
    if (spots[k] < factors.size() && factors[spots[k]] != 0.0) divisors[k] = factors[spots[k]];
  }

  std::vector<double> ratings(bins, 0.0);
  // The inverted start values let the first rating replace both; if no rating is set, high stays
  // below low.
  double low = std::numeric_limits<double>::max();
  double high = -std::numeric_limits<double>::max();
  std::vector<double> previous;
  std::vector<double> image(spots.size());
  RowMajorIntensityBlock block;
  for (std::uint64_t first = 0; first < bins; first += kToolDevBlockBins) {
    // With 40 bins the blocks are 0 to 15, 16 to 31 and 32 to 39.
    const std::uint64_t last = std::min(first + kToolDevBlockBins - 1, bins - 1);
    spectraGroup_->getImages(block, first, last);
    for (std::uint64_t bin = first; bin <= last; ++bin) {
      // Each row of the block is one bin's image, with a column per spot index.
      const float* row = &block.data()[0] + (bin - first) * block.size2();
      double norm = 0.0;
      for (std::size_t k = 0; k < spots.size(); ++k) {
        const bool inside = spots[k] < block.size2() && divisors[k] != 0.0;
        image[k] = inside ? static_cast<double>(row[spots[k]]) / divisors[k] : 0.0;
        norm += image[k] * image[k];
      }
      norm = std::sqrt(norm);
      // An image of zeros stays as it is, since dividing by its norm would give NaN.
      if (norm != 0.0) {
        for (double& v : image) v /= norm;
      }
      if (bin > 0) {
        double distance = 0.0;
        for (std::size_t k = 0; k < image.size(); ++k) distance += (previous[k] - image[k]) * (previous[k] - image[k]);
        distance = std::sqrt(distance);
        if (distance != 0.0) {
          // Unit length makes the rating depend on the pattern, not on brightness: (3, 4) and (4,
          // 3) become (0.6, 0.8) and (0.8, 0.6), their distance is 0.283 and the rating 3.54.
          ratings[bin] = 1.0 / distance;
          low = std::min(low, ratings[bin]);
          high = std::max(high, ratings[bin]);
        }
      }
      // The swap keeps the current image for the next bin without a copy; the old buffer is
      // overwritten there entry by entry.
      std::swap(previous, image);
      image.resize(spots.size());
      if (bin % 16 == 0 && callback.progress(100.0 * static_cast<double>(bin) / static_cast<double>(bins))) {
        return false;
      }
    }
  }

  // One distinct rating (or none) leaves no range to scale over: every bin rates 0.
  for (double& rating : ratings) {
    if (!(high > low)) {
      rating = 0.0;
    } else {
      // With low = 1 and high = 5 a rating of 4 becomes 0.75. A rating of 0 was not set, as for
      // bin 0, which has no predecessor, and is treated as the lowest.
      rating = ((rating == 0.0 ? low : rating) - low) / (high - low);
    }
  }

  callback.status(1, 1, "Storing result");
  const auto result = storage_->addThresholdMzRange(*massAxis, ratings, ObjectName(name_), 0.0);
  result->setThreshold(0.75);
  addCreatedObject(result);
  return finishRun(*spectraGroup_->getStorage(), callback);
}

}  // namespace tavri::ms::tools
