#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavri::ms {
class IStorage;
}

// Named only: the subscriptions are made and cut in the source file.
namespace boost::signals2 {
class connection;
}

/// Re-emits the open project's change signals as Qt signals on the observer's thread: a change
/// made there arrives during the storage call, one made on a worker thread afterwards, queued.
/// Subscriptions end with the observer.
class StorageObserver : public QObject {
  Q_OBJECT

public:
  StorageObserver();
  ~StorageObserver() override;

  /// Subscribes to the storage's seven signals; earlier subscriptions stay.
  void observe(tavri::ms::IStorage& storage);
  /// Ends every subscription made so far, so that a storage kept alive elsewhere no longer
  /// reaches the receivers, not even with changes already queued.
  void stopObserving();

Q_SIGNALS:
  void objectAdded(std::string id, std::string type);
  void objectRemoved(std::string id, std::string type);
  void objectChanged(std::string id, std::string type);
  void objectLinked(std::string id, std::string type, std::string parentId, std::string parentType);
  void objectUnlinked(std::string id, std::string type, std::string parentId, std::string parentType);
  void globalChange();
  void aboutToClose(tavri::ms::IStorage& storage);

private:
  void forwardAdded(std::uint64_t generation, const std::string& id, const std::string& type);
  void forwardRemoved(std::uint64_t generation, const std::string& id, const std::string& type);
  void forwardChanged(std::uint64_t generation, const std::string& id, const std::string& type);
  void forwardLinked(std::uint64_t generation, const std::string& id, const std::string& type,
                     const std::string& parentId, const std::string& parentType);
  void forwardUnlinked(std::uint64_t generation, const std::string& id, const std::string& type,
                       const std::string& parentId, const std::string& parentType);
  void forwardGlobalChange(std::uint64_t generation);
  void deliver(std::uint64_t generation, std::function<void()> emitSignal);

  std::vector<boost::signals2::connection> connections_;
  // Subscriptions carry the generation they were made in; stopObserving starts a new one.
  std::uint64_t generation_ = 0;
};

// Queued deliveries carry the texts; registered under the name "std::string" at run time.
Q_DECLARE_METATYPE(std::string)
