/*
 * Feeds bytes to one of two hash algorithms, chosen at construction, and hands out the result once
 * at the end.
 */
#include "tavri/ms/importer/imzml/FileDigest.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <cstdint>

#include "tavri/utils/Md5.h"

namespace tavri::ms::importer::imzml {

// Defined here so that the header needs no hash library; both hashers exist, but only the one
// named by kind is fed.
struct FileDigest::State {
  Kind kind;
  CryptoPP::SHA1 sha1;
  utils::Md5 md5;
};

FileDigest::FileDigest(Kind kind) : state_(std::make_unique<State>()) { state_->kind = kind; }

// Defaulted here because unique_ptr needs the complete State to delete it.
FileDigest::~FileDigest() = default;

void FileDigest::update(const unsigned char* bytes, std::size_t count) {
  if (state_->kind == Kind::Sha1) {
    state_->sha1.Update(bytes, count);
    return;
  }
  // The MD5 class counts its pieces in 32 bits.
  while (count > 0) {
    // 5 GiB goes in as pieces of 4294967295 and 1073741825 bytes.
    const std::size_t piece = std::min<std::size_t>(count, UINT32_MAX);
    state_->md5.update(bytes, static_cast<std::uint32_t>(piece));
    bytes += piece;
    count -= piece;
  }
}

std::vector<unsigned char> FileDigest::finish() {
  if (state_->kind == Kind::Sha1) {
    std::vector<unsigned char> digest(CryptoPP::SHA1::DIGESTSIZE);
    state_->sha1.Final(digest.data());
    return digest;
  }
  state_->md5.finalize();
  return state_->md5.getDigest();
}

}  // namespace tavri::ms::importer::imzml
