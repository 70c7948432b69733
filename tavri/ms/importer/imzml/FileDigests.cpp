#include "tavri/ms/importer/imzml/FileDigests.h"

#include <cryptopp/sha.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <stdexcept>

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Md5.h"

namespace tavri::ms::importer::imzml {

namespace {

/// Feeds the whole file to update(bytes, count) in blocks of 10240 bytes.
template <typename Update>
void feedFileDigest(const std::string& path, Update&& update) {
  const std::string localPath = utils::utf8ToLocal8Bit(path);
  struct stat status {};
  if (::stat(localPath.c_str(), &status) != 0) {
    throw InvalidImzmlException("No such file: " + path);
  }
  std::ifstream file(localPath, std::ios::binary);
  if (!file) {
    throw InvalidImzmlException("Unable to read file: " + path);
  }
  std::array<char, 10240> block{};
  while (file.read(block.data(), block.size()) || file.gcount() > 0) {
    update(reinterpret_cast<const unsigned char*>(block.data()), static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) {
    throw InvalidImzmlException("Unable to read file: " + path);
  }
}

}  // namespace

std::vector<unsigned char> fileSha1(const std::string& path) {
  CryptoPP::SHA1 sha1;
  feedFileDigest(path, [&](const unsigned char* bytes, std::size_t count) { sha1.Update(bytes, count); });
  std::vector<unsigned char> digest(CryptoPP::SHA1::DIGESTSIZE);
  sha1.Final(digest.data());
  return digest;
}

std::vector<unsigned char> fileMd5(const std::string& path) {
  utils::Md5 md5;
  feedFileDigest(path, [&](const unsigned char* bytes, std::size_t count) {
    md5.update(bytes, static_cast<std::uint32_t>(count));
  });
  md5.finalize();
  return md5.getDigest();
}

}  // namespace tavri::ms::importer::imzml
