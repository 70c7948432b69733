#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/math/clustering/MergeList.h"

namespace tavri::ms::exporter {

// Clustering files for Rastovue: small XML files whose spots are named by the acquisition's
// spot names. ".xml" is appended unless the UTF-8 path ends with exactly ".xml"; lines end with
// CR LF. A file that cannot be written throws std::runtime_error naming the path, and no
// partial file is left.

/// A segmentation: one "Class" per label from 0 to the largest label, each listing the names
/// of its positions; "Index" counts the listed names across the whole file. Unlabelled
/// positions (the largest 64-bit value) are left out. Labels and names run in parallel.
void writeClustering(const std::vector<std::uint64_t>& labels, const std::vector<std::string>& names,
                     const std::string& path);

/// A clustering tree: the names as singleton clusters 1 .. N, then one new cluster per merge
/// joining the clusters that the two merged positions belong to at that moment. Throws
/// std::invalid_argument when a merge refers to a position beyond the names.
void writeClusteringTree(const math::clustering::MergeList& mergeList, const std::vector<std::string>& names,
                         const std::string& path);

}  // namespace tavri::ms::exporter
