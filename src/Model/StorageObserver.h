#pragma once

#include <QObject>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>
#include <string>
#include <vector>

namespace tavri::ms {
class IStorage;
}

/// Re-emits the open project's change signals as Qt signals, so that a change made on a worker
/// thread reaches GUI receivers on the GUI thread. Subscriptions end with the observer.
class StorageObserver : public QObject, public boost::signals2::trackable {
  Q_OBJECT

public:
  StorageObserver();
  ~StorageObserver() override;

  /// Subscribes to the storage's seven signals; earlier subscriptions stay.
  void observe(tavri::ms::IStorage& storage);
  /// Ends every subscription made so far, so that a storage kept alive elsewhere no longer
  /// reaches the receivers.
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
  std::vector<boost::signals2::connection> connections_;
};

// Queued deliveries carry the texts; registered under the name "std::string" at run time.
Q_DECLARE_METATYPE(std::string)
