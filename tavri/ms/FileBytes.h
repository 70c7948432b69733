#pragma once

#include <string>

#include "tavri/ms/ImageRecord.h"

namespace tavri::ms {

/// The whole file as an image record, its type the file name's extension with its dot (empty
/// without one). Throws std::runtime_error "Error reading file: " + file name when the file
/// cannot be opened or not every byte can be read.
ImageRecord readFileBytes(const std::string& fileName);

}  // namespace tavri::ms
