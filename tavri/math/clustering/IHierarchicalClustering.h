#pragma once

#include "tavri/math/clustering/IClustering.h"
#include "tavri/math/clustering/MergeList.h"

namespace tavri::math::clustering {

/// A clustering whose result is a merge list. run appends to the list and never clears it:
/// consumers take the steps they have read off its front.
class IHierarchicalClustering : public IClustering {
public:
  IHierarchicalClustering(std::shared_ptr<metrics::IMetric> metric, Callback* callback);

  MergeList& getMergeList() { return mergeList_; }
  const MergeList& getMergeList() const { return mergeList_; }

protected:
  MergeList mergeList_;
};

}  // namespace tavri::math::clustering
