#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavri::utils {

/// MD5 digest (RFC 1321) of a byte stream fed in pieces. Once finalised the digest is fixed:
/// a second finalize changes nothing.
class Md5 {
public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(const std::string& text);
  void update(const unsigned char* bytes, std::uint32_t length);
  void finalize();

  /// The 16 digest bytes; finalize must have been called.
  std::vector<unsigned char> getDigest() const;
  /// The same 16 bytes as a text.
  std::string getBinaryDigest() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::utils
