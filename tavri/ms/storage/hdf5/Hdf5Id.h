#pragma once

#include <string>

namespace tavri::ms::storage::hdf5 {

/// One component of a path inside the project file: a name that never contains "/". The empty
/// id is the root with which every path begins.
class Hdf5Id {
public:
  Hdf5Id() = default;
  /// Throws Hdf5Exception when the text contains "/".
  Hdf5Id(const std::string& id);  // NOLINT(google-explicit-constructor): names read as ids
  Hdf5Id(const char* id);         // NOLINT(google-explicit-constructor)

  /// A new id holding a random version-4 UUID text.
  static Hdf5Id generate();

  /// Base64 of the MD5 digest of the id's bytes with every "/" turned into "_": 24 characters
  /// ending in "==", usable as a link name. Hashing the root id is an assertion failure.
  Hdf5Id hashed() const;

  const std::string& toString() const { return id_; }
  bool empty() const { return id_.empty(); }

  friend bool operator==(const Hdf5Id& a, const Hdf5Id& b) { return a.id_ == b.id_; }
  friend bool operator!=(const Hdf5Id& a, const Hdf5Id& b) { return a.id_ != b.id_; }
  friend bool operator<(const Hdf5Id& a, const Hdf5Id& b) { return a.id_ < b.id_; }

private:
  std::string id_;
};

}  // namespace tavri::ms::storage::hdf5
