#pragma once

#include <string>

#include "tavri/ms/io/RegionImportData.h"

namespace tavri::ms::io {

/// Reads a region exchange file (plain or zlib) of format version 0 or 1 into the import data;
/// a file from elsewhere is untrusted. Every failure is an exception, after which the data hold
/// what was read before it and are to be discarded. A version-1 file without "data" reads as
/// nothing. An image type holding a path separator, ".." or a control character is refused, so
/// no path is ever made from file content; so are outline points beyond the outlines' range.
void readRegionExchangeFile(const RegionImportDataPtr& importData, const std::string& filename);

}  // namespace tavri::ms::io
