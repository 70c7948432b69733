/*
 * Walks a source's mass axes with a bare counter, asking the source for the end on every check
 * instead of caching it.
 */
#include "tavri/ms/importer/MassAxesIterator.h"

#include <stdexcept>

#include "tavri/ms/importer/Source.h"

namespace tavri::ms::importer {

MassAxesIterator::MassAxesIterator(const Source& source) : source_(source) {}

std::uint64_t MassAxesIterator::size() const {
  const auto count = source_.getNumberOfSpectra();
  if (source_.hasCommonMassAxis()) {
    return count == 0 ? 0 : 1;
  }
  return count;
}

SourceMassAxis MassAxesIterator::get() const {
  if (!isValid()) {
    throw std::runtime_error("There is no such value.");
  }
  // With a shared axis position_ can only be 0 here, so spectrum 0 answers for all of them.
  return source_.getSpectrumMassRange(position_);
}

bool MassAxesIterator::isValid() const { return position_ < size(); }

void MassAxesIterator::next() { ++position_; }

std::uint64_t MassAxesIterator::getPosition() const { return position_; }

}  // namespace tavri::ms::importer
