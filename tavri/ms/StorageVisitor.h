#pragma once

#include <memory>

namespace tavri::ms {

class StorageObject;

/// Walks the stored objects of a project depth first: entered before the objects below it,
/// left after them.
class StorageVisitor {
public:
  virtual ~StorageVisitor() = default;
  virtual void onEnter(const std::shared_ptr<StorageObject>& object) = 0;
  virtual void onLeave(const std::shared_ptr<StorageObject>& object) = 0;
};

}  // namespace tavri::ms
