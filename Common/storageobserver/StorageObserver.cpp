/*
 * Passes a storage's boost signals on as Qt signals. observe binds six of them to forward
 * functions, which copy the arguments into a closure and give it to deliver; that emits at once on
 * the observer's own thread and queues from any other. Each subscription carries the generation it
 * was made in, and stopObserving raises the current one, so changes still queued are dropped on
 * arrival.
 */
#include "Common/storageobserver/StorageObserver.h"

#include <QMetaObject>
#include <QThread>

#include <boost/bind/bind.hpp>
#include <boost/signals2/connection.hpp>
#include <utility>

#include "tavri/ms/IStorage.h"

StorageObserver::StorageObserver() = default;

StorageObserver::~StorageObserver() {
  // A signals2 connection does not disconnect when it is destroyed, so letting the vector go would
  // leave slots bound to a dead observer.
  for (auto& connection : connections_) connection.disconnect();
}

// Unlike the other six, aboutToClose is bound straight to the Qt signal: it skips deliver and the
// generation check, and is emitted during the storage's call, on the thread that makes it.
void StorageObserver::observe(tavri::ms::IStorage& storage) {
  using namespace boost::placeholders;
  const std::uint64_t generation = generation_;
  // The destructor cuts these: a subscription expires when the observer dies.
  connections_.push_back(storage.aboutToClose.connect(boost::bind(&StorageObserver::aboutToClose, this, _1)));
  connections_.push_back(
      storage.objectAdded.connect(boost::bind(&StorageObserver::forwardAdded, this, generation, _1, _2)));
  connections_.push_back(
      storage.objectRemoved.connect(boost::bind(&StorageObserver::forwardRemoved, this, generation, _1, _2)));
  connections_.push_back(
      storage.objectChanged.connect(boost::bind(&StorageObserver::forwardChanged, this, generation, _1, _2)));
  connections_.push_back(storage.objectLinked.connect(
      boost::bind(&StorageObserver::forwardLinked, this, generation, _1, _2, _3, _4)));
  connections_.push_back(storage.objectUnlinked.connect(
      boost::bind(&StorageObserver::forwardUnlinked, this, generation, _1, _2, _3, _4)));
  connections_.push_back(
      storage.globalChange.connect(boost::bind(&StorageObserver::forwardGlobalChange, this, generation)));
}

void StorageObserver::stopObserving() {
  for (auto& connection : connections_) connection.disconnect();
  connections_.clear();
  // A change queued under generation 0 finds 1 here and is dropped, while a later observe binds 1
  // and is delivered.
  ++generation_;
}

void StorageObserver::forwardAdded(std::uint64_t generation, const std::string& id, const std::string& type) {
  // The strings are captured by value, since the references may be gone by the time a queued call
  // runs.
  deliver(generation, [this, id, type] { Q_EMIT objectAdded(id, type); });
}

void StorageObserver::forwardRemoved(std::uint64_t generation, const std::string& id, const std::string& type) {
  deliver(generation, [this, id, type] { Q_EMIT objectRemoved(id, type); });
}

void StorageObserver::forwardChanged(std::uint64_t generation, const std::string& id, const std::string& type) {
  deliver(generation, [this, id, type] { Q_EMIT objectChanged(id, type); });
}

void StorageObserver::forwardLinked(std::uint64_t generation, const std::string& id, const std::string& type,
                                    const std::string& parentId, const std::string& parentType) {
  // Copies the four strings along with the this pointer.
  deliver(generation, [=] { Q_EMIT objectLinked(id, type, parentId, parentType); });
}

void StorageObserver::forwardUnlinked(std::uint64_t generation, const std::string& id, const std::string& type,
                                      const std::string& parentId, const std::string& parentType) {
  deliver(generation, [=] { Q_EMIT objectUnlinked(id, type, parentId, parentType); });
}

void StorageObserver::forwardGlobalChange(std::uint64_t generation) {
  deliver(generation, [this] { Q_EMIT globalChange(); });
}

// A change from another thread crosses over as a queued call to this observer. Qt still runs a
// queued call whose connection was cut meanwhile, so the generation decides on arrival whether
// the storage it came from is still observed.
void StorageObserver::deliver(std::uint64_t generation, std::function<void()> emitSignal) {
  // On the observer's own thread receivers run before the storage call returns. The generation is
  // a plain integer compared on this thread only, so observe and stopObserving belong here too.
  if (QThread::currentThread() == thread()) {
    if (generation == generation_) emitSignal();
    return;
  }
  // With the observer as context, Qt discards the pending call when the observer is destroyed, so
  // the captured this is valid whenever the closure runs.
  QMetaObject::invokeMethod(
      this,
      [this, generation, emitSignal = std::move(emitSignal)] {
        if (generation == generation_) emitSignal();
      },
      Qt::QueuedConnection);
}
