#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavri::ms {

/// Text values under keys whose levels are separated by "/". The record keeps a current
/// group path; every key given to a lookup or update is relative to it, so a caller can
/// enter "Tool", enter "Parameters", set "Algorithm" and the value lives under the full key
/// Tool/Parameters/Algorithm. A plain value type: no lock, no storage, and one thread at a
/// time, even to read: the lists of groups and keys are brought up to date when asked for, so
/// that setting each of a million keys costs a lookup and not a walk over the others.
class MetaInformation {
public:
  using Values = std::map<std::string, std::string>;

  /// Empty record at the root.
  MetaInformation() = default;
  /// Takes over a map of full keys; the path is the root.
  explicit MetaInformation(Values values);

  /// Enters the group below the current path. A name holding "/" enters several levels.
  void enterGroup(const std::string& name);
  /// Moves one level up; stays at the root when already there.
  void leaveGroup();
  /// Replaces the current path verbatim: "" or a path ending in "/".
  void setPath(const std::string& path);
  const std::string& getPath() const { return path_; }
  /// Last component of the current path ("Parameters" for Tool/Parameters/); "" at the root.
  std::string getGroupName() const;

  /// The value under path + key; an absent key is inserted with an empty value.
  std::string& operator[](const std::string& key);
  /// The existing value under path + key; std::out_of_range when absent.
  std::string& at(const std::string& key);
  const std::string& at(const std::string& key) const;
  /// Copy of the value under path + key, "" when absent; inserts nothing.
  std::string getValue(const std::string& key) const;
  /// Stores the value under path + key, replacing an old one.
  void setValue(const std::string& key, const std::string& value);
  /// Erases path + key; an absent key erases nothing.
  void removeValue(const std::string& key);

  /// True when the name is a value directly below the current path.
  bool hasValue(const std::string& name) const;
  /// True when the name is a group directly below the current path.
  bool hasGroup(const std::string& name) const;

  /// Every value under its full key, whatever the current path.
  const Values& getValues() const { return values_; }
  /// The distinct groups directly below the current path, in key order.
  const std::vector<std::string>& getGroups() const;
  /// The values directly below the current path. In key order after any change of path or
  /// keys, except that setting a plain key appends it, so they may stand in setting order.
  const std::vector<std::string>& getKeys() const;

private:
  // Every change of path or keys sorts the lists again, except setting a plain key, which
  // appends it. The sorting waits until the lists are read; the keys appended meanwhile wait
  // in appended_ and stay behind the sorted ones.
  void rebuildLists();
  void completeLists() const;

  std::string path_;
  Values values_;
  mutable std::vector<std::string> groups_;
  mutable std::vector<std::string> keys_;
  mutable std::vector<std::string> appended_;
  mutable bool listsStale_ = false;
};

}  // namespace tavri::ms
