#pragma once

#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/Hdf5Id.h"

namespace tavri::ms::storage::hdf5 {

/// A place inside the project file: the root id followed by one id per level. A value that
/// never refers to a file.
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
  bool isRoot() const { return ids_.size() == 1; }
  /// "/" for the root, otherwise "/a/b".
  std::string toString() const;

  friend bool operator==(const Hdf5Path& a, const Hdf5Path& b) { return a.ids_ == b.ids_; }
  friend bool operator!=(const Hdf5Path& a, const Hdf5Path& b) { return a.ids_ != b.ids_; }
  friend bool operator<(const Hdf5Path& a, const Hdf5Path& b) { return a.ids_ < b.ids_; }

private:
  std::vector<Hdf5Id> ids_;
};

}  // namespace tavri::ms::storage::hdf5
