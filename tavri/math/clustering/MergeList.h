#pragma once

#include <list>

#include "tavri/math/clustering/MergeStep.h"

namespace tavri::math::clustering {

/// The result of a hierarchical clustering: its joins in the order they were made. Consumers
/// take steps from the front.
using MergeList = std::list<MergeStep>;

}  // namespace tavri::math::clustering
