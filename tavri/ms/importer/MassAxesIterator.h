#pragma once

#include <cstdint>

#include "tavri/ms/importer/AbstractMassAxesIterator.h"

namespace tavri::ms::importer {

class Source;

/// The axes of a source: one when its spectra share an axis (none without spectra), otherwise
/// one per spectrum. The source must outlive the iterator.
class MassAxesIterator : public AbstractMassAxesIterator {
public:
  explicit MassAxesIterator(const Source& source);

  std::uint64_t size() const override;
  /// std::runtime_error "There is no such value." past the end.
  SourceMassAxis get() const override;
  bool isValid() const override;
  void next() override;
  std::uint64_t getPosition() const override;

private:
  const Source& source_;
  std::uint64_t position_ = 0;
};

}  // namespace tavri::ms::importer
