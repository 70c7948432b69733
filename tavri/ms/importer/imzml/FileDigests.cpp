/*
 * Computes the digest of a file on disk by streaming it block by block through FileDigest, so
 * memory use doesn't grow with the file.
 */
#include "tavri/ms/importer/imzml/FileDigests.h"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <stdexcept>

#include "tavri/ms/importer/imzml/FileDigest.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::imzml {

namespace {

/// The digest of the whole file, read in blocks of 10240 bytes.
std::vector<unsigned char> fileDigest(const std::string& path, FileDigest::Kind kind) {
  // The converted path is for the system calls; messages keep the path as given.
  const std::string localPath = utils::utf8ToLocal8Bit(path);
  struct stat status {};
  if (::stat(localPath.c_str(), &status) != 0) {
    throw InvalidImzmlException("No such file: " + path);
  }
  std::ifstream file(localPath, std::ios::binary);
  if (!file) {
    throw InvalidImzmlException("Unable to read file: " + path);
  }
  FileDigest digest(kind);
  std::array<char, 10240> block{};
  // The last, short block makes read fail but still has bytes to feed: 25000 bytes arrive as
  // 10240, 10240 and 4520.
  while (file.read(block.data(), block.size()) || file.gcount() > 0) {
    digest.update(reinterpret_cast<const unsigned char*>(block.data()), static_cast<std::size_t>(file.gcount()));
  }
  // The loop ends alike at the end of the file and on a read error; without this test a partial
  // digest would be returned.
  if (file.bad()) {
    throw InvalidImzmlException("Unable to read file: " + path);
  }
  return digest.finish();
}

}  // namespace

std::vector<unsigned char> fileSha1(const std::string& path) { return fileDigest(path, FileDigest::Kind::Sha1); }

std::vector<unsigned char> fileMd5(const std::string& path) { return fileDigest(path, FileDigest::Kind::Md5); }

}  // namespace tavri::ms::importer::imzml
