#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"

namespace tavri::ms {

/// Inclusive (first, last) bin indices; last = first - 1 is an empty range.
using MassIndexRange = std::pair<std::uint64_t, std::uint64_t>;

/// Same length and, position by position, exactly equal bounds (NaN equals nothing).
bool intervalsEqual(const MzRange::Range& a, const MzRange::Range& b);

/// Compares after a stable sort by lower bound, so intervals with equal lower bounds
/// must stand in the same order in both lists.
bool intervalsEqualIgnoringOrder(MzRange::Range a, MzRange::Range b);

/// Makes a user's interval list fit for use, in place, and returns its new length:
/// every interval narrower than the width at its centre is widened about its centre to that
/// width; then the list is sorted by lower bound. Without split, overlapping (or touching)
/// neighbours are merged into their union. With split, duplicates and intervals inside
/// their predecessor are dropped and overlapping neighbours shrink about their own centres
/// until they meet at the middle of their overlap, the later one starting just above it.
/// Throws "boost::interval: empty interval created" when a bound turns NaN or the bounds cross.
std::size_t normalizeIntervals(MzRange::Range& intervals, const Quantity& width, bool split);

/// 0 when every interval overlaps [first, last axis value], 1 when some do and some lie
/// wholly outside, 2 when none does (also for an empty list). The axis must not be empty.
int classifyIntervalsAgainstMassAxis(const MzRange::Range& intervals, const std::vector<double>& massAxis);

/// The intervals that overlap [first, last axis value], in their order. The axis must not be empty.
MzRange::Range filterIntervalsInMassAxis(const MzRange::Range& intervals, const std::vector<double>& massAxis);

/// The bins inside the interval: none when every axis value lies below or every one above
/// it (or the axis is empty); (first, first - 1) when it falls between two neighbouring values.
std::optional<MassIndexRange> findMassIndexRange(const std::vector<double>& massAxis,
                                                 const MzRange::Interval& interval);

/// Indices of the bins inside the interval, ascending.
std::vector<std::uint64_t> findMassIndicesInInterval(const std::vector<double>& massAxis,
                                                     const MzRange::Interval& interval);

/// The bin indices of every interval, one list after the other; an index inside two
/// intervals is listed twice.
std::vector<std::uint64_t> findMassIndicesInIntervals(const std::vector<double>& massAxis,
                                                      const MzRange::Range& intervals);

/// The ranges of the intervals that `findMassIndexRange` gives one for, in interval order.
/// Fewer ranges than intervals means some interval lies wholly outside the axis.
std::vector<MassIndexRange> findNonEmptyMassIndexRanges(const std::vector<double>& massAxis,
                                                        const MzRange::Range& intervals);

}  // namespace tavri::ms
