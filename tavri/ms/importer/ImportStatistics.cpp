/*
 * Gathers per-spot norms and per-group spectrum sums while a builder stores the spectra. The
 * importing thread names a spot's groups with addSpot, then hands the spectrum to the builder,
 * which calls the observer functions with blocks of spectra; these fill norms_ by spot index and
 * sums_ by group. Groups must all exist before observer() is called, since it looks at their
 * number and the first block sizes sums_ once.
 */
#include "tavri/ms/importer/ImportStatistics.h"

#include <boost/numeric/ublas/vector.hpp>

#include <stdexcept>
#include <utility>

#include "tavri/math/metrics/INorm.h"
#include "tavri/ms/MeanSpectrumSums.h"
#include "tavri/ms/tools/ToolNormalization.h"

namespace tavri::ms::importer {

namespace {

// The memory the groups' sums may take: three doubles per bin and group.
constexpr std::uint64_t kImportStatisticsSumBytes = std::uint64_t{512} << 20;

}  // namespace

struct ImportStatistics::Methods {
  tools::ToolNormalization::Methods norms;
};

ImportStatistics::ImportStatistics(std::int32_t normalizations, std::uint64_t spots, std::uint64_t memberships)
    : methods_(std::make_unique<Methods>()) {
  methods_->norms = tools::ToolNormalization::createMethods(normalizations);
  // Full size from the start, so that threads write to separate elements and nothing is resized
  // under them.
  norms_.assign(methods_->norms.size(), std::vector<double>(spots, 0.0));
  // Never reallocated: the builder's threads read them while spots are added.
  offsets_.reserve(spots + 1);
  // The leading 0 gives the first spot a range like the others: spots in groups {0, 2} and {}
  // leave 0, 2, 2.
  offsets_.push_back(0);
  groups_.reserve(memberships);
}

ImportStatistics::~ImportStatistics() = default;

std::size_t ImportStatistics::addGroup() {
  counts_.push_back(0);
  return groupCount_++;
}

void ImportStatistics::addSpot(const std::vector<std::size_t>& groups) {
  // Checked against capacity, so it throws exactly when an insertion would move memory that other
  // threads read.
  if (offsets_.size() == offsets_.capacity() || groups.size() > groups_.capacity() - groups_.size()) {
    throw std::logic_error("ImportStatistics: more spots or group members than announced");
  }
  groups_.insert(groups_.end(), groups.begin(), groups.end());
  offsets_.push_back(groups_.size());
}

Builder::SpectraObserver ImportStatistics::observer() {
  Builder::SpectraObserver observer;
  if (!methods_->norms.empty()) {
    observer.eachBlock = [this](std::uint64_t first, std::uint64_t count, std::uint64_t bins, const float* values) {
      observeEach(first, count, bins, values);
    };
  }
  if (groupCount_ > 0) {
    observer.inOrder = [this](std::uint64_t first, std::uint64_t count, std::uint64_t bins, const float* values) {
      observeInOrder(first, count, bins, values);
    };
  }
  return observer;
}

void ImportStatistics::observeEach(std::uint64_t first, std::uint64_t count, std::uint64_t bins,
                                   const float* values) {
  // The tool's working vector, kept by the thread from block to block.
  thread_local boost::numeric::ublas::vector<double> working;
  std::vector<double> norms(methods_->norms.size());
  for (std::uint64_t j = 0; j < count; ++j) {
    tools::ToolNormalization::computeSpotNorms(methods_->norms, values + j * bins, bins, working, norms.data());
    for (std::size_t k = 0; k < norms.size(); ++k) norms_[k][first + j] = norms[k];
  }
}

void ImportStatistics::observeInOrder(std::uint64_t first, std::uint64_t count, std::uint64_t bins,
                                      const float* values) {
  if (sums_.empty()) {
    // As many groups as the memory allows, the first ones.
    const std::uint64_t each = 3 * bins * sizeof(double);
    // With 100000 bins a group takes 2400000 bytes, so the first 223 groups are kept. Zero bins
    // would divide by zero, hence the separate case.
    const std::uint64_t fitting = each == 0 ? groupCount_ : kImportStatisticsSumBytes / each;
    sums_.resize(groupCount_);
    for (std::size_t g = 0; g < groupCount_ && g < fitting; ++g) sums_[g] = std::make_unique<MeanSpectrumSums>(bins);
  }
  for (std::uint64_t j = 0; j < count; ++j) {
    const std::uint64_t spot = first + j;
    for (std::uint64_t m = offsets_[spot]; m < offsets_[spot + 1]; ++m) {
      const std::size_t group = groups_[m];
      // A group beyond the memory limit has no sums, and its count stays 0.
      if (!sums_[group]) continue;
      sums_[group]->add(values + j * bins, bins, 1.0);
      ++counts_[group];
    }
  }
}

std::vector<std::vector<double>> ImportStatistics::takeNorms(std::uint64_t spots) {
  // Moved out, so this works once, after the builder is done. The resize cuts off spots announced
  // but never stored.
  std::vector<std::vector<double>> norms = std::move(norms_);
  for (auto& method : norms) method.resize(spots);
  return norms;
}

const MeanSpectrumSums* ImportStatistics::getSums(std::size_t group) const {
  return group < sums_.size() && counts_[group] > 0 ? sums_[group].get() : nullptr;
}

std::uint64_t ImportStatistics::getCount(std::size_t group) const { return counts_.at(group); }

}  // namespace tavri::ms::importer
