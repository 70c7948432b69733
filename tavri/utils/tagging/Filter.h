#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace tavri::utils::tagging {

/// A named selection over the tag ids of an object; ids are unique within a dictionary and
/// shared between tags and rule filters (-1 only for the dictionary's default filter).
class Filter {
public:
  Filter(std::int32_t id, const std::string& name) : name_(name), id_(id) {}
  virtual ~Filter() = default;

  virtual bool matches(const std::set<std::int32_t>& tags) const = 0;

  std::int32_t getId() const { return id_; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  bool operator==(const Filter& other) const { return id_ == other.id_; }
  bool hasId(std::int32_t id) const { return id_ == id; }

protected:
  Filter() = default;  // for reading from an archive

private:
  friend class FilterArchive;
  std::string name_;
  std::int32_t id_ = -1;
};

}  // namespace tavri::utils::tagging
