#pragma once

#include "tavri/math/filtering/SpotGraph.h"

namespace tavri::math::filtering {

/// A filter of spot graphs: replaces every spot's values using its neighbours' values;
/// positions and neighbour lists stay as they are.
class IColorFilter {
public:
  virtual ~IColorFilter() = default;
  virtual void apply(SpotGraph& graph) = 0;
};

}  // namespace tavri::math::filtering
