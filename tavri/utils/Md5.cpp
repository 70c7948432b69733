/*
 * Wraps the Crypto++ MD5 behind a hidden Impl. Data goes in through update, finalize closes the
 * stream, and the digest can be read after that; the finalized flag guards this order.
 */
#include "tavri/utils/Md5.h"

// Has to precede the include, as the Crypto++ header checks it and warns about the weak algorithm
// otherwise.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <array>

#include "tavri/Assert.h"

namespace tavri::utils {

struct Md5::Impl {
  CryptoPP::Weak1::MD5 hash;
  bool finalized = false;
  std::array<unsigned char, CryptoPP::Weak1::MD5::DIGESTSIZE> digest{};
};

Md5::Md5() : impl_(std::make_unique<Impl>()) {}

Md5::~Md5() = default;

void Md5::update(const std::string& text) {
  update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::uint32_t>(text.size()));
}

void Md5::update(const unsigned char* bytes, std::uint32_t length) {
  TAVRI_ASSERT(!impl_->finalized, "Md5 updated after finalize");
  if (length > 0) impl_->hash.Update(bytes, length);
}

void Md5::finalize() {
  // Final restarts the hash, so a second run would overwrite the digest with that of no input.
  if (impl_->finalized) return;
  impl_->hash.Final(impl_->digest.data());
  impl_->finalized = true;
}

std::vector<unsigned char> Md5::getDigest() const {
  TAVRI_ASSERT(impl_->finalized, "Md5 digest read before finalize");
  return std::vector<unsigned char>(impl_->digest.begin(), impl_->digest.end());
}

std::string Md5::getBinaryDigest() const {
  TAVRI_ASSERT(impl_->finalized, "Md5 digest read before finalize");
  return std::string(impl_->digest.begin(), impl_->digest.end());
}

}  // namespace tavri::utils
