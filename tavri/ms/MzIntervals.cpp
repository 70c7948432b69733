/*
 * Prepares m/z interval lists for use and maps them onto the bins of a mass axis.
 * normalizeIntervals first widens narrow intervals, then sorts the list and resolves overlaps by
 * merging or splitting; both of these compare only neighbours and so depend on the sort. The index
 * lookups use binary search and therefore need an ascending axis, while classifying and filtering
 * look only at its first and last value. normalizeIntervals edits the caller's list; the other
 * public functions leave their arguments unchanged.
 */
#include "tavri/ms/MzIntervals.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

#include "tavri/Assert.h"

namespace tavri::ms {

namespace {

using Interval = MzRange::Interval;

double mzIntervalCentre(const Interval& interval) { return (interval.lower() + interval.upper()) / 2; }

bool mzIntervalsIdentical(const Interval& a, const Interval& b) {
  return a.upper() == b.upper() && a.lower() == b.lower();
}

// Touching bounds count as overlap.
bool mzIntervalsOverlap(const Interval& a, const Interval& b) {
  // With lower <= upper in both, two closed intervals meet exactly when the lower bound of one
  // lies inside the other, so testing both ways round is enough.
  return (b.lower() >= a.lower() && b.lower() <= a.upper()) || (a.lower() >= b.lower() && a.lower() <= b.upper());
}

// Looks only at the two ends of the axis, so an interval that falls between two bins still counts.
// front() and back() need a non-empty axis, which both callers assert.
bool mzIntervalOverlapsAxis(const Interval& interval, const std::vector<double>& massAxis) {
  return interval.upper() >= massAxis.front() && interval.lower() <= massAxis.back();
}

void sortMzIntervalsByLowerBound(MzRange::Range& intervals) {
  std::stable_sort(intervals.begin(), intervals.end(),
                   [](const Interval& a, const Interval& b) { return a.lower() < b.lower(); });
}

// Smallest double above the value; the largest finite double stays as it is.
double nextMzAbove(double value) {
  if (value == std::numeric_limits<double>::max()) return value;
  return std::nextafter(value, std::numeric_limits<double>::infinity());
}

void mergeOverlappingMzIntervals(MzRange::Range& intervals) {
  std::size_t current = 1;
  while (current < intervals.size()) {
    Interval& previous = intervals[current - 1];
    const Interval& next = intervals[current];
    if (mzIntervalsOverlap(previous, next)) {
      // current stays put after a merge, so the grown interval meets its next neighbour too: [1,
      // 3], [2, 5], [4, 6] becomes [1, 5], [4, 6] and then [1, 6]. The union must be stored before
      // the erase, which invalidates next.
      previous = Interval(std::min(previous.lower(), next.lower()), std::max(previous.upper(), next.upper()));
      intervals.erase(intervals.begin() + static_cast<std::ptrdiff_t>(current));
    } else {
      ++current;
    }
  }
}

// The comparisons read the sorted list, the results go to a copy of it; an interval that
// overlaps both neighbours is written twice and the pair with its right neighbour decides.
void splitOverlappingMzIntervals(MzRange::Range& intervals) {
  MzRange::Range result = intervals;
  std::size_t previous = 0;
  while (previous + 1 < intervals.size()) {
    const std::size_t current = previous + 1;
    const Interval& a = intervals[previous];
    const Interval& b = intervals[current];
    // Sorted by lower bound, so this is an exact duplicate or an interval inside its predecessor.
    if (a.upper() >= b.upper()) {
      // Both lists lose the same position, so their indices keep matching; previous stays and is
      // compared with the interval that moved up.
      intervals.erase(intervals.begin() + static_cast<std::ptrdiff_t>(current));
      result.erase(result.begin() + static_cast<std::ptrdiff_t>(current));
      continue;
    }
    if (mzIntervalsOverlap(a, b)) {
      // Each interval keeps its centre and gives way equally on both sides: for [1, 4] and [3, 6]
      // the middle is 3.5, and the centres 2.5 and 4.5 give [1.5, 3.5] and an interval from just
      // above 3.5 to 5.5. Without that small step the two would touch, which counts as overlap.
      const double middle = (std::max(a.lower(), b.lower()) + std::min(a.upper(), b.upper())) / 2;
      result[previous] = Interval(2 * mzIntervalCentre(a) - middle, middle);
      result[current] = Interval(nextMzAbove(middle), 2 * mzIntervalCentre(b) - middle);
    }
    ++previous;
  }
  intervals = std::move(result);
}

}  // namespace

bool intervalsEqual(const MzRange::Range& a, const MzRange::Range& b) {
  // The sizes are compared first because std::equal would read past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), mzIntervalsIdentical);
}

// Takes both lists by value, so sorting them does not disturb the caller's order.
bool intervalsEqualIgnoringOrder(MzRange::Range a, MzRange::Range b) {
  sortMzIntervalsByLowerBound(a);
  sortMzIntervalsByLowerBound(b);
  return intervalsEqual(a, b);
}

std::size_t normalizeIntervals(MzRange::Range& intervals, const Quantity& width, bool split) {
  for (Interval& interval : intervals) {
    // Half of the missing width goes to each side: with a wanted width of 0.5, [100, 100.2] grows
    // by 0.15 each way to about [99.85, 100.35].
    const double wanted = width.getAbsoluteWidth(mzIntervalCentre(interval));
    const double own = boost::numeric::width(interval);
    // Outward rounding keeps the widened interval around the original one.
    if (wanted > own) interval = boost::numeric::widen(interval, (wanted - own) * 0.5);
  }
  if (intervals.size() < 2) return intervals.size();

  sortMzIntervalsByLowerBound(intervals);
  if (split) {
    splitOverlappingMzIntervals(intervals);
  } else {
    mergeOverlappingMzIntervals(intervals);
  }
  return intervals.size();
}

int classifyIntervalsAgainstMassAxis(const MzRange::Range& intervals, const std::vector<double>& massAxis) {
  TAVRI_ASSERT(!massAxis.empty(), "Empty mass axis");
  const auto overlapping = std::count_if(intervals.begin(), intervals.end(), [&](const Interval& interval) {
    return mzIntervalOverlapsAxis(interval, massAxis);
  });
  // Tested before the comparison with the size, because an empty list would otherwise count as
  // fully overlapping and give 0.
  if (overlapping == 0) return 2;
  return static_cast<std::size_t>(overlapping) == intervals.size() ? 0 : 1;
}

MzRange::Range filterIntervalsInMassAxis(const MzRange::Range& intervals, const std::vector<double>& massAxis) {
  TAVRI_ASSERT(!massAxis.empty(), "Empty mass axis");
  MzRange::Range inside;
  std::copy_if(intervals.begin(), intervals.end(), std::back_inserter(inside),
               [&](const Interval& interval) { return mzIntervalOverlapsAxis(interval, massAxis); });
  return inside;
}

std::optional<MassIndexRange> findMassIndexRange(const std::vector<double>& massAxis, const Interval& interval) {
  // first is the first value >= lower and end the first value > upper. On the axis 100, 200, 300
  // the interval [150, 250] gives (1, 1), and [210, 220] gives the empty range (2, 1).
  const auto first = std::lower_bound(massAxis.begin(), massAxis.end(), interval.lower());
  const auto end = std::upper_bound(massAxis.begin(), massAxis.end(), interval.upper());
  // Ruling out end == begin also keeps the subtraction of 1 below from wrapping round in the
  // unsigned type.
  if (first == massAxis.end() || end == massAxis.begin()) return std::nullopt;
  return MassIndexRange(static_cast<std::uint64_t>(first - massAxis.begin()),
                        static_cast<std::uint64_t>(end - massAxis.begin()) - 1);
}

std::vector<std::uint64_t> findMassIndicesInInterval(const std::vector<double>& massAxis, const Interval& interval) {
  std::vector<std::uint64_t> indices;
  const auto first = std::lower_bound(massAxis.begin(), massAxis.end(), interval.lower());
  const auto end = std::upper_bound(massAxis.begin(), massAxis.end(), interval.upper());
  for (auto position = first; position < end; ++position) {
    indices.push_back(static_cast<std::uint64_t>(position - massAxis.begin()));
  }
  return indices;
}

std::vector<std::uint64_t> findMassIndicesInIntervals(const std::vector<double>& massAxis,
                                                      const MzRange::Range& intervals) {
  std::vector<std::uint64_t> indices;
  for (const Interval& interval : intervals) {
    const auto inside = findMassIndicesInInterval(massAxis, interval);
    indices.insert(indices.end(), inside.begin(), inside.end());
  }
  return indices;
}

std::vector<MassIndexRange> findNonEmptyMassIndexRanges(const std::vector<double>& massAxis,
                                                        const MzRange::Range& intervals) {
  std::vector<MassIndexRange> ranges;
  for (const Interval& interval : intervals) {
    // Empty ranges such as (2, 1) are kept, so a caller must expect last to be below first.
    if (const auto range = findMassIndexRange(massAxis, interval)) ranges.push_back(*range);
  }
  return ranges;
}

}  // namespace tavri::ms
