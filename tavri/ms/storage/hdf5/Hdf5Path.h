#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Id.h"

namespace tavri::ms::storage::hdf5 {

/// A place inside the project file: the root id followed by one id per level. A value that
/// never refers to a file. A path shares its levels with the path it was appended to, so
/// appending, copying and taking the parent cost the same however deep the path lies.
class Hdf5Path {
public:
  /// The root alone.
  Hdf5Path();
  /// The root followed by every non-empty piece of the text between "/" ("a//b/" and "/a/b"
  /// give the same path). Throws Hdf5Exception only through invalid ids, which cannot occur.
  explicit Hdf5Path(const std::string& text);
  explicit Hdf5Path(const char* text);

  /// The path with the id added at the end; an empty id throws Hdf5Exception
  /// "Hdf5Path: Requested to add empty id to path".
  Hdf5Path append(const Hdf5Id& id) const;
  /// The path without its last id; the root's parent is the root.
  Hdf5Path getParent() const;
  /// The last id; the empty root id for the root.
  Hdf5Id getLastId() const;
  /// True when every id of this path equals the other's id at the same place (a path is a
  /// prefix of itself, the root of every path).
  bool isPrefixOf(const Hdf5Path& other) const;
  bool isRoot() const { return !last_; }
  /// The number of ids after the root.
  std::size_t getDepth() const;
  /// "/" for the root, otherwise "/a/b".
  std::string toString() const;

  /// Hashes a path by its ids without walking them.
  struct Hash {
    std::size_t operator()(const Hdf5Path& path) const;
  };

  friend bool operator==(const Hdf5Path& a, const Hdf5Path& b);
  friend bool operator!=(const Hdf5Path& a, const Hdf5Path& b) { return !(a == b); }
  friend bool operator<(const Hdf5Path& a, const Hdf5Path& b);

private:
  struct Level;
  explicit Hdf5Path(std::shared_ptr<const Level> last);

  std::shared_ptr<const Level> last_;  ///< empty for the root
};

}  // namespace tavri::ms::storage::hdf5
