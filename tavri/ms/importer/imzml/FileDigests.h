#pragma once

#include <string>
#include <vector>

namespace tavri::ms::importer::imzml {

// Digests of a whole file, read in blocks of 10240 bytes; a path that does not exist fails
// with InvalidImzmlException "No such file: " + path.

/// The 20 bytes of the SHA-1 digest.
std::vector<unsigned char> fileSha1(const std::string& path);
/// The 16 bytes of the MD5 digest.
std::vector<unsigned char> fileMd5(const std::string& path);

}  // namespace tavri::ms::importer::imzml
