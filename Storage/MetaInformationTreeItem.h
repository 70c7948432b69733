#pragma once

#include <string>

/// One node of the meta-information tree that a view has seen: a group or a key.
struct MetaInformationTreeItem {
  /// True for a key, false for a group.
  bool isValue = false;
  /// The key name, or the group name without "/".
  std::string name;
  /// For a key the path of the group holding it; for a group its own path. Both end with "/"
  /// (or are empty at the root).
  std::string path;
};
