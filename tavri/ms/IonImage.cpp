#include "tavri/ms/IonImage.h"

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>  // the blocks read from the project
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/ParallelParts.h"

namespace tavri::ms {
namespace {

// Bins read at once: about 2^28 values per block, between 16 and 128 bins, a multiple of 16.
std::uint64_t ionImageBlockSize(std::uint64_t spots) {
  std::uint64_t size = spots == 0 ? 128 : (std::uint64_t{1} << 28) / spots;
  size = std::min<std::uint64_t>(size, 128);
  size -= size % 16;
  return std::max<std::uint64_t>(size, 16);
}

// GCC's vector types: the target's vector instructions work lane by lane with the rounding and
// the comparisons of the scalar code.
using IonImageDoubles = double __attribute__((vector_size(2 * sizeof(double))));
using IonImageFloats = float __attribute__((vector_size(4 * sizeof(float))));
// Only converted to and from, then split into halves: its own arithmetic would be emulated
// without 256-bit registers.
using IonImageDoubleQuad = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t ionImageLanes = 4;

// The four doubles of four floats, in two halves.
std::pair<IonImageDoubles, IonImageDoubles> ionImageWiden(IonImageFloats values) {
  const auto wide = __builtin_convertvector(values, IonImageDoubleQuad);
  return {__builtin_shufflevector(wide, wide, 0, 1), __builtin_shufflevector(wide, wide, 2, 3)};
}

// The lanes' bounds of the quotients of a run of spots, and the sums of the quotients times 0:
// a number in a lane without a NaN or an infinity.
struct IonImageLaneBounds {
  IonImageFloats lowers;
  IonImageFloats uppers;
  IonImageFloats nonFinite;
};

constexpr float ionImageFloatInfinity = std::numeric_limits<float>::infinity();
constexpr IonImageLaneBounds ionImageNoBounds = {
    {ionImageFloatInfinity, ionImageFloatInfinity, ionImageFloatInfinity, ionImageFloatInfinity},
    {-ionImageFloatInfinity, -ionImageFloatInfinity, -ionImageFloatInfinity, -ionImageFloatInfinity},
    {}};

// Divides four raw values by their factors in single precision, writes the widened quotients
// and keeps each lane's bounds. Of equal values (0 and -0) the first stays.
inline void ionImageDivideFour(IonImageDoubleQuad values, const float* divisorsIn, double* out,
                                   IonImageLaneBounds& bounds) {
  IonImageFloats divisors;
  std::memcpy(&divisors, divisorsIn, sizeof(divisors));
  const IonImageFloats quotients = __builtin_convertvector(values, IonImageFloats) / divisors;
  const auto [v01, v23] = ionImageWiden(quotients);
  std::memcpy(out, &v01, sizeof(v01));
  std::memcpy(out + 2, &v23, sizeof(v23));
  bounds.lowers = quotients < bounds.lowers ? quotients : bounds.lowers;
  bounds.uppers = bounds.uppers < quotients ? quotients : bounds.uppers;
  bounds.nonFinite += quotients * 0.0F;
}

// Divides the spots [begin, end) (a multiple of four of them) four at a time, each lane
// keeping a range of its own.
IonImageLaneBounds ionImageDivideLanes(const double* in, const float* divisorsIn, double* out,
                                               std::size_t begin, std::size_t end) {
  IonImageLaneBounds bounds = ionImageNoBounds;
  for (std::size_t i = begin; i < end; i += ionImageLanes) {
    IonImageDoubleQuad values;
    std::memcpy(&values, in + i, sizeof(values));
    ionImageDivideFour(values, divisorsIn + i, out + i, bounds);
  }
  return bounds;
}

// The range of a division from its parts' lane bounds (the parts in order, over the spots
// before the last count % 4), the last spots divided one by one.
IonImage::Normalized ionImageNormalized(const std::vector<IonImageLaneBounds>& partBounds, const double* in,
                                              const float* divisorsIn, double* out, std::size_t count) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const std::size_t parts = partBounds.size();
  const std::size_t vectorEnd = count - count % ionImageLanes;
  IonImageFloats lowers = partBounds[0].lowers;
  IonImageFloats uppers = partBounds[0].uppers;
  IonImageFloats nonFinite = partBounds[0].nonFinite;
  for (std::size_t part = 1; part < parts; ++part) {
    const IonImageLaneBounds& bounds = partBounds[part];
    lowers = bounds.lowers < lowers ? bounds.lowers : lowers;
    uppers = uppers < bounds.uppers ? bounds.uppers : uppers;
    nonFinite += bounds.nonFinite;
  }
  double lower = infinity;
  double upper = -infinity;
  for (const double laneLower : {lowers[0], lowers[1], lowers[2], lowers[3]}) {
    lower = laneLower < lower ? laneLower : lower;
  }
  for (const double laneUpper : {uppers[0], uppers[1], uppers[2], uppers[3]}) {
    upper = upper < laneUpper ? laneUpper : upper;
  }
  // An infinity is no NaN: only then are the values looked at one by one.
  bool nan = (nonFinite[0] != nonFinite[0] || nonFinite[1] != nonFinite[1] || nonFinite[2] != nonFinite[2] ||
              nonFinite[3] != nonFinite[3]) &&
             std::any_of(out, out + vectorEnd, [](double v) { return v != v; });
  for (std::size_t i = vectorEnd; i < count; ++i) {
    const double v = static_cast<double>(static_cast<float>(in[i]) / divisorsIn[i]);
    out[i] = v;
    lower = v < lower ? v : lower;
    upper = upper < v ? v : upper;
    nan |= v != v;
  }
  // The lanes agree on every bound but the sign of a zero: a zero bound is the first zero, as a
  // pass in order keeps it (it is met before any other zero, and nothing below or above it).
  if (lower == 0.0 || upper == 0.0) {
    const double zero = *std::find(out, out + count, 0.0);
    if (lower == 0.0) lower = zero;
    if (upper == 0.0) upper = zero;
  }
  IonImage::Normalized result;
  result.numbersOnly = !nan;
  if (lower <= upper) result.range = IonImage::Interval(lower, upper);
  return result;
}

// Divides the raw values by the factors in single precision, as the project stores them, into
// intensities (resized without zeroing: every element is written), taking their range in the
// same pass. A NaN fails both comparisons and is passed over; of equal values (0 and -0) the
// first stays. Four spots are divided at once, each of the four lanes keeping a range of its
// own on the single-precision quotients, whose widening keeps their order and their zeros'
// signs: 10^6 divisions one by one took milliseconds. A large image's spots are divided in
// consecutive parts, each on the first thread free for it; a later part's lane bound replaces
// an earlier one's only when it is below (above) it, as in a single pass: 10^6 spots took
// 1.2-2 ms on one thread, streaming 20 MB.
IonImage::Normalized ionImageNormalize(const boost::numeric::ublas::vector<double>& raw,
                                             const std::vector<float>& factors,
                                             boost::numeric::ublas::vector<double>& intensities) {
  intensities.resize(raw.size(), false);
  double* out = raw.empty() ? nullptr : &intensities[0];
  const std::size_t count = raw.size();
  const std::size_t vectorEnd = count - count % ionImageLanes;
  const double* in = raw.data().begin();
  const float* divisorsIn = factors.data();
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  std::vector<IonImageLaneBounds> partBounds(parts);
  tavri::utils::forEachPart(vectorEnd, parts, ionImageLanes,
                            [&](std::size_t part, std::size_t begin, std::size_t end) {
                              partBounds[part] = ionImageDivideLanes(in, divisorsIn, out, begin, end);
                            },
                            tavri::utils::PartThreads::firstFree);
  return ionImageNormalized(partBounds, in, divisorsIn, out, count);
}

// A spot's value with a row's: the sum for the mean, the maximum otherwise.
template <bool Mean, typename Value>
Value ionImageCombine(Value sum, Value value) {
  if constexpr (Mean) {
    return sum + value;
  } else {
    return sum < value ? value : sum;
  }
}

// Adds a row of the block to the image's values, four spots at a time: the sum for the mean,
// the maximum (max(sum, value): a NaN loses to the sum) otherwise. The first row adds to +0
// without reading the values: 0 + -0 is 0, and a NaN or a negative value loses to 0 as
// max(0, value) has it. One value at a time, 10^6 spots took milliseconds.
template <bool Mean, bool First>
std::pair<IonImageDoubles, IonImageDoubles> ionImageAddFour(const float* values, const double* sums) {
  IonImageFloats row;
  std::memcpy(&row, values, sizeof(row));
  const auto [v01, v23] = ionImageWiden(row);
  IonImageDoubles sums01 = {};
  IonImageDoubles sums23 = {};
  if constexpr (!First) {
    std::memcpy(&sums01, sums, sizeof(sums01));
    std::memcpy(&sums23, sums + 2, sizeof(sums23));
  }
  return {ionImageCombine<Mean>(sums01, v01), ionImageCombine<Mean>(sums23, v23)};
}

template <bool Mean, bool First>
void ionImageAddRow(const float* values, std::size_t count, double* sums) {
  const std::size_t vectorEnd = count - count % ionImageLanes;
  for (std::size_t i = 0; i < vectorEnd; i += ionImageLanes) {
    const auto [sums01, sums23] = ionImageAddFour<Mean, First>(values + i, sums + i);
    std::memcpy(sums + i, &sums01, sizeof(sums01));
    std::memcpy(sums + i + 2, &sums23, sizeof(sums23));
  }
  for (std::size_t i = vectorEnd; i < count; ++i) {
    sums[i] = ionImageCombine<Mean>(First ? 0.0 : sums[i], static_cast<double>(values[i]));
  }
}

// A large image's row in consecutive parts of its spots, each on the first thread free for it:
// every spot's sum takes the same values in the same order.
template <bool Mean, bool First>
void ionImageAddRowInParts(const float* values, std::size_t count, double* sums) {
  const std::size_t parts = tavri::utils::streamingPartCount(count);
  tavri::utils::forEachPart(
      count, parts, ionImageLanes,
      [&](std::size_t, std::size_t begin, std::size_t end) {
        ionImageAddRow<Mean, First>(values + begin, end - begin, sums + begin);
      },
      tavri::utils::PartThreads::firstFree);
}

// The means of the sums, two at a time with the same division: one at a time, the 10^6 spots of
// an image took 1.7 ms.
void ionImageDivide(double* sums, std::size_t count, double rows) {
  const IonImageDoubles divisor = {rows, rows};
  const std::size_t vectorEnd = count - count % 2;
  // A large image's sums in consecutive parts, each on the first thread free for it.
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  tavri::utils::forEachPart(
      vectorEnd, parts, 2,
      [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i += 2) {
          IonImageDoubles pair;
          std::memcpy(&pair, sums + i, sizeof(pair));
          pair /= divisor;
          std::memcpy(sums + i, &pair, sizeof(pair));
        }
      },
      tavri::utils::PartThreads::firstFree);
  if (vectorEnd < count) sums[vectorEnd] /= rows;
}

// The last row of an image whose factors divide it, added and divided in one pass: each spot's
// sum (for the mean divided by the rows, as ionImageDivide does) is written and, in the
// same registers, divided by its factor as ionImageNormalize divides it, each lane keeping
// its bounds. A pass for the row and another for the division streamed the 8 MB of sums of
// 10^6 spots once more.
template <bool Mean, bool First>
IonImageLaneBounds ionImageAddAndDivideLanes(const float* values, double* sums, double rows,
                                                     const float* divisorsIn, double* out, std::size_t begin,
                                                     std::size_t end) {
  const IonImageDoubles rowCount = {rows, rows};
  IonImageLaneBounds bounds = ionImageNoBounds;
  for (std::size_t i = begin; i < end; i += ionImageLanes) {
    auto [sums01, sums23] = ionImageAddFour<Mean, First>(values + i, sums + i);
    if constexpr (Mean) {
      sums01 /= rowCount;
      sums23 /= rowCount;
    }
    std::memcpy(sums + i, &sums01, sizeof(sums01));
    std::memcpy(sums + i + 2, &sums23, sizeof(sums23));
    const IonImageDoubleQuad values4 = __builtin_shufflevector(sums01, sums23, 0, 1, 2, 3);
    ionImageDivideFour(values4, divisorsIn + i, out + i, bounds);
  }
  return bounds;
}

template <bool Mean, bool First>
IonImage::Normalized ionImageAddLastRowAndNormalize(const float* values, double rows,
                                                          boost::numeric::ublas::vector<double>& raw,
                                                          const std::vector<float>& factors,
                                                          boost::numeric::ublas::vector<double>& intensities) {
  const std::size_t count = raw.size();
  intensities.resize(count, false);
  double* sums = raw.empty() ? nullptr : &raw[0];
  double* out = raw.empty() ? nullptr : &intensities[0];
  const float* divisorsIn = factors.data();
  const std::size_t vectorEnd = count - count % ionImageLanes;
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  std::vector<IonImageLaneBounds> partBounds(parts);
  tavri::utils::forEachPart(
      vectorEnd, parts, ionImageLanes,
      [&](std::size_t part, std::size_t begin, std::size_t end) {
        partBounds[part] = ionImageAddAndDivideLanes<Mean, First>(values, sums, rows, divisorsIn, out, begin, end);
      },
      tavri::utils::PartThreads::firstFree);
  for (std::size_t i = vectorEnd; i < count; ++i) {
    sums[i] = ionImageCombine<Mean>(First ? 0.0 : sums[i], static_cast<double>(values[i]));
    if constexpr (Mean) sums[i] /= rows;
  }
  return ionImageNormalized(partBounds, sums, divisorsIn, out, count);
}

}  // namespace

IonImage::Normalized IonImage::normalize(const boost::numeric::ublas::vector<double>& raw,
                                         const std::vector<float>& factors,
                                         boost::numeric::ublas::vector<double>& intensities) {
  return ionImageNormalize(raw, factors, intensities);
}

void IonImage::addRow(const float* values, std::size_t count, double* sums, bool mean, bool first) {
  if (mean) {
    first ? ionImageAddRowInParts<true, true>(values, count, sums) : ionImageAddRowInParts<true, false>(values, count, sums);
  } else {
    first ? ionImageAddRowInParts<false, true>(values, count, sums)
          : ionImageAddRowInParts<false, false>(values, count, sums);
  }
}

void IonImage::divide(double* sums, std::size_t count, double rows) { ionImageDivide(sums, count, rows); }

IonImage::Normalized IonImage::addLastRowAndNormalize(const float* values, double rows, bool mean, bool first,
                                                      boost::numeric::ublas::vector<double>& raw,
                                                      const std::vector<float>& factors,
                                                      boost::numeric::ublas::vector<double>& intensities) {
  if (mean) {
    return first ? ionImageAddLastRowAndNormalize<true, true>(values, rows, raw, factors, intensities)
                 : ionImageAddLastRowAndNormalize<true, false>(values, rows, raw, factors, intensities);
  }
  return first ? ionImageAddLastRowAndNormalize<false, true>(values, rows, raw, factors, intensities)
               : ionImageAddLastRowAndNormalize<false, false>(values, rows, raw, factors, intensities);
}

// Four at a time: one at a time, the 10^6 values of an image took milliseconds.
void IonImage::narrow(const double* from, std::size_t count, float* to) {
  using Doubles = double __attribute__((vector_size(2 * sizeof(double))));
  using FloatPair = float __attribute__((vector_size(2 * sizeof(float))));
  using Floats = float __attribute__((vector_size(4 * sizeof(float))));
  const std::size_t vectorEnd = count - count % 4;
  for (std::size_t i = 0; i < vectorEnd; i += 4) {
    Doubles low;
    Doubles high;
    std::memcpy(&low, from + i, sizeof(low));
    std::memcpy(&high, from + i + 2, sizeof(high));
    const Floats narrowed = __builtin_shufflevector(__builtin_convertvector(low, FloatPair),
                                                    __builtin_convertvector(high, FloatPair), 0, 1, 2, 3);
    std::memcpy(to + i, &narrowed, sizeof(narrowed));
  }
  for (std::size_t i = vectorEnd; i < count; ++i) to[i] = static_cast<float>(from[i]);
}

void IonImage::load(const SpectraGroup& group, const std::vector<double>& massAxis, const MzRange::Range& mzRange,
                    std::size_t spotCount, const std::vector<float>& factors, bool mean,
                    boost::numeric::ublas::vector<double>& raw, boost::numeric::ublas::vector<double>& intensities,
                    Normalized& normalized, Callback& callback, const std::function<void()>& someIntervalEmpty) {
  // The memory of the image given, for the image made; without one it stays empty.
  boost::numeric::ublas::vector<double> lent;
  lent.swap(intensities);
  const auto image = [&]() -> boost::numeric::ublas::vector<double>& {
    intensities.swap(lent);
    return intensities;
  };
  const std::vector<std::uint64_t> indices = findMassIndicesInIntervals(massAxis, mzRange);
  const std::vector<MassIndexRange> ranges = findNonEmptyMassIndexRanges(massAxis, mzRange);
  if (ranges.size() < mzRange.size() && someIntervalEmpty) someIntervalEmpty();
  const auto zeros = [&raw](std::size_t count) {
    raw.resize(count, false);
    std::fill(raw.begin(), raw.end(), 0.0);
  };
  if (indices.empty()) {
    zeros(spotCount);
    callback.finished();
    return;
  }
  // A stop before the first row leaves every spot at 0, as a load of no row would; a stop
  // after the last row leaves the intensities undivided, as the load's end divides them.
  bool firstRow = true;
  bool dividedWithLastRow = false;
  const auto stopped = [&] {
    if (firstRow) zeros(spotCount);
    if (dividedWithLastRow) {
      intensities = boost::numeric::ublas::vector<double>();
      normalized = Normalized();
    }
  };
  const std::uint64_t blockSize = ionImageBlockSize(spotCount);
  using Clock = std::chrono::steady_clock;
  auto timer = Clock::now();
  std::uint64_t rowsCounted = 0;
  std::uint64_t rowsTotal = 0;
  for (const auto& [first, last] : ranges) rowsTotal += last - first + 1;
  // Factors for another spot count divide nothing: the image stays empty.
  const bool divided = factors.size() == spotCount;
  const double rows = static_cast<double>(indices.size());
  RowMajorIntensityBlock block;
  for (const auto& [first, last] : ranges) {
    if (callback.isCancelled()) return stopped();
    for (std::uint64_t start = first; start <= last; start += blockSize) {
      const std::uint64_t end = std::min(last, start + blockSize - 1);
      group.getIntensities(block, start, end, 0, SpectraGroup::kToEnd);
      const std::size_t spots = std::min<std::size_t>(block.size2(), spotCount);
      for (std::size_t row = 0; row < block.size1(); ++row) {
        if (callback.isCancelled()) return stopped();
        const float* values = block.data().begin() + row * block.size2();
        if (divided && spots == spotCount && rowsCounted + 1 == rowsTotal) {
          if (firstRow) raw.resize(spotCount, false);
          normalized = addLastRowAndNormalize(values, rows, mean, firstRow, raw, factors, image());
          firstRow = false;
          dividedWithLastRow = true;
        } else if (firstRow) {
          // Resized without zeroing: the row writes its spots, those it has no value for are 0.
          raw.resize(spotCount, false);
          std::fill(raw.begin() + static_cast<std::ptrdiff_t>(spots), raw.end(), 0.0);
          addRow(values, spots, raw.data().begin(), mean, true);
          firstRow = false;
        } else {
          addRow(values, spots, raw.data().begin(), mean, false);
        }
        ++rowsCounted;
      }
      if (Clock::now() - timer > std::chrono::milliseconds(500)) {
        if (callback.progress(static_cast<double>(rowsCounted) * 100.0 / static_cast<double>(indices.size()))) {
          return stopped();
        }
        timer = Clock::now();
      }
    }
  }
  if (firstRow) zeros(spotCount);
  if (!dividedWithLastRow) {
    if (mean && !raw.empty()) divide(&raw[0], raw.size(), rows);
    if (divided) normalized = normalize(raw, factors, image());
  }
  callback.finished();
}

}  // namespace tavri::ms
