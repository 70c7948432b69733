/*
 * Refills the block from the file; begin must not exceed end.
 */
#include "tavri/ms/importer/imzml/IbdBlock.h"

#include "tavri/platform/ReadOnlyFile.h"

namespace tavri::ms::importer::imzml {

void IbdBlock::read(const platform::ReadOnlyFile& file, std::uint64_t begin, std::uint64_t end) {
  // Set again only after the read succeeds, since bytes_ may be half overwritten.
  size_ = 0;
  begin_ = begin;
  if (bytes_.size() < end - begin) bytes_.resize(end - begin);
  file.readAt(begin, end - begin, bytes_.data());
  size_ = end - begin;
}

}  // namespace tavri::ms::importer::imzml
