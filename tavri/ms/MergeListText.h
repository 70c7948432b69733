#pragma once

#include <string>

#include "tavri/math/clustering/MergeList.h"

namespace tavri::ms {

/// The stored text of a merge list: "NoRemove:" and the number of steps, then first, second
/// and height of every step, each followed by one blank ("NoRemove:2 0 1 0.5 0 2 1.25 ").
/// Heights take six significant digits.
std::string writeMergeList(const math::clustering::MergeList& mergeList);

/// Reads the stored text back. A height written as NaN reads back as NaN, also in the forms
/// other platforms print ("nan", "-nan(ind)", "1.#QNAN"). Throws TavriException naming the
/// problem when the header holds no step count, when the count does not match the steps that
/// follow, or when an index or height is not a number.
math::clustering::MergeList readMergeList(std::string text);

}  // namespace tavri::ms
