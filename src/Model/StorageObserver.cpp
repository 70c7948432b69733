/*
 * Passes the storage's boost signals on as Qt signals. Each connection calls the Qt signal of the
 * same name directly, so Qt decides by the receiver's thread whether the delivery is queued. All
 * connections go into one list, which stopObserving ends and empties.
 */
#include "src/Model/StorageObserver.h"

#include <boost/bind/bind.hpp>

#include "tavri/ms/IStorage.h"

StorageObserver::StorageObserver() = default;

StorageObserver::~StorageObserver() = default;

// Calling this twice for one storage delivers each change twice. boost::bind lets signals2 find
// the trackable base; a lambda would hide it.
void StorageObserver::observe(tavri::ms::IStorage& storage) {
  using namespace boost::placeholders;
  // Bound to this trackable observer: a subscription expires when the observer dies.
  connections_.push_back(storage.aboutToClose.connect(boost::bind(&StorageObserver::aboutToClose, this, _1)));
  connections_.push_back(storage.objectAdded.connect(boost::bind(&StorageObserver::objectAdded, this, _1, _2)));
  connections_.push_back(storage.objectRemoved.connect(boost::bind(&StorageObserver::objectRemoved, this, _1, _2)));
  connections_.push_back(storage.objectChanged.connect(boost::bind(&StorageObserver::objectChanged, this, _1, _2)));
  connections_.push_back(
      storage.objectLinked.connect(boost::bind(&StorageObserver::objectLinked, this, _1, _2, _3, _4)));
  connections_.push_back(
      storage.objectUnlinked.connect(boost::bind(&StorageObserver::objectUnlinked, this, _1, _2, _3, _4)));
  connections_.push_back(storage.globalChange.connect(boost::bind(&StorageObserver::globalChange, this)));
}

void StorageObserver::stopObserving() {
  for (auto& connection : connections_) connection.disconnect();
  connections_.clear();
}
