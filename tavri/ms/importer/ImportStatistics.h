#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/importer/Builder.h"

namespace tavri::ms {
class MeanSpectrumSums;
}

namespace tavri::ms::importer {

/// What an import learns of every spectrum while the builder stores it, so that no spectrum is
/// read again for it: the norms of the normalisations asked for (as the normalisation tool takes
/// them) and the sums of the mean spectra of groups of spots (the regions that read their own
/// spectra). Sums are kept for as many groups as fit into 512 MiB.
class ImportStatistics {
public:
  /// normalizations: the normalisation tool's method flags; spots: how many spectra at most;
  /// memberships: how many times at most a spot is named in a group (the sum of the groups'
  /// sizes).
  ImportStatistics(std::int32_t normalizations, std::uint64_t spots, std::uint64_t memberships);
  ~ImportStatistics();
  ImportStatistics(const ImportStatistics&) = delete;
  ImportStatistics& operator=(const ImportStatistics&) = delete;

  /// A new group without spots; its number.
  std::size_t addGroup();
  /// The groups of the next stored spectrum (spot index one more than the last; 0 first).
  /// Call before the spectrum reaches the builder. std::logic_error beyond the spots or
  /// memberships announced.
  void addSpot(const std::vector<std::size_t>& groups);

  /// The builder's observer: it must not outlive this object.
  Builder::SpectraObserver observer();

  /// The norms of the first spots spectra, per method as ToolNormalization::setSpotNorms takes
  /// them; empty without normalisations.
  std::vector<std::vector<double>> takeNorms(std::uint64_t spots);
  /// The group's sums, or null when they were not kept (no memory left, or no spectrum seen).
  const MeanSpectrumSums* getSums(std::size_t group) const;
  /// The spectra added to the group's sums.
  std::uint64_t getCount(std::size_t group) const;

private:
  void observeEach(std::uint64_t first, std::uint64_t count, std::uint64_t bins, const float* values);
  void observeInOrder(std::uint64_t first, std::uint64_t count, std::uint64_t bins, const float* values);

  struct Methods;
  std::unique_ptr<Methods> methods_;
  std::vector<std::vector<double>> norms_;
  /// The groups of spot i are groups_[offsets_[i]] up to groups_[offsets_[i + 1]]; filled by
  /// the importing thread ahead of the builder's threads, which only read what lies before.
  std::vector<std::uint64_t> offsets_;
  std::vector<std::size_t> groups_;
  std::size_t groupCount_ = 0;
  std::vector<std::unique_ptr<MeanSpectrumSums>> sums_;
  std::vector<std::uint64_t> counts_;
};

}  // namespace tavri::ms::importer
