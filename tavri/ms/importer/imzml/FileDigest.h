#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavri::ms::importer::imzml {

/// The digest of a file's bytes fed in order in pieces of any size: SHA-1 (Crypto++) or MD5,
/// the same bytes as fileSha1 and fileMd5 give for the whole file.
class FileDigest {
public:
  enum class Kind { Sha1, Md5 };

  explicit FileDigest(Kind kind);
  ~FileDigest();
  FileDigest(const FileDigest&) = delete;
  FileDigest& operator=(const FileDigest&) = delete;

  void update(const unsigned char* bytes, std::size_t count);
  /// The 20 bytes of SHA-1 or the 16 of MD5 of everything fed; nothing may be fed afterwards.
  std::vector<unsigned char> finish();

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavri::ms::importer::imzml
