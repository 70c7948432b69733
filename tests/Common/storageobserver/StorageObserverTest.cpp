/*
 * Checks that changes in a storage come out of StorageObserver as Qt signals on the GUI thread.
 * The fixture builds a small project and records the added regions that reach its receiver, while
 * the tests change the storage or raise its signals, either directly or from a worker thread. A
 * worker's change waits in the event queue until processEvents(), whereas one made on the GUI
 * thread arrives before the call returns. Both observe() and listen() must come before the change
 * that is to be seen.
 */
#include "Common/storageobserver/StorageObserver.h"

#include <QCoreApplication>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

class StorageObserverTest : public testing::Test {
protected:
  void SetUp() override {
    // Qt can only queue a signal to another thread if its argument types are registered; without
    // this the worker's std::string arguments would not arrive.
    qRegisterMetaType<std::string>("std::string");
    storage_ = tavri::test::buildProject(folder_.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}});
  }

  // Records every added region that reaches the GUI thread (a new region also brings
  // attribute objects).
  void listen(StorageObserver& observer) {
    // receiver_ is the context of the connection and lives in the test's thread, so the lambda
    // runs there: at once for an emission from that thread, through the event queue for one from
    // elsewhere.
    QObject::connect(&observer, &StorageObserver::objectAdded, &receiver_,
                     [this](std::string, std::string type) {
                       if (type != "Region") return;
                       added_.push_back(type);
                       onGuiThread_ = QThread::currentThread() == qApp->thread();
                     });
  }

  tavri::test::TempDir folder_;
  // Declared after folder_, so the fixture lets go of the storage before the folder with its file
  // is cleaned up.
  std::shared_ptr<tavri::ms::IStorage> storage_;
  QObject receiver_;
  std::vector<std::string> added_;
  bool onGuiThread_ = false;
};

TEST_F(StorageObserverTest, WorkerChangesArriveOnTheGuiThreadAfterTheCall) {
  StorageObserver observer;
  observer.observe(*storage_);
  listen(observer);
  std::thread worker([&] { storage_->getRootRegion()->createSubRegion("Kidney", tavri::ms::SpotList({0})); });
  worker.join();
  // The join proves that the change is complete, yet nothing has arrived, because delivery needs
  // this thread's event loop.
  EXPECT_TRUE(added_.empty());
  QCoreApplication::processEvents();
  EXPECT_THAT(added_, testing::ElementsAre("Region"));
  EXPECT_TRUE(onGuiThread_);
}

TEST_F(StorageObserverTest, GuiThreadChangesArriveDuringTheCall) {
  StorageObserver observer;
  observer.observe(*storage_);
  // Observing the same storage again adds a second subscription, so the one new region below is
  // reported twice.
  observer.observe(*storage_);
  listen(observer);
  storage_->getRootRegion()->createSubRegion("Kidney", tavri::ms::SpotList({0}));
  EXPECT_THAT(added_, testing::ElementsAre("Region", "Region"));
}

TEST_F(StorageObserverTest, NothingArrivesAfterTheObserverOrItsSubscriptionsEnd) {
  auto observer = std::make_unique<StorageObserver>();
  observer->observe(*storage_);
  listen(*observer);
  // Still queued for the GUI thread when the subscriptions end.
  std::thread worker([&] { storage_->objectAdded("0", "Region"); });
  worker.join();
  // Ending the subscriptions must also drop what is already queued: the change "0" was raised
  // before this call and would otherwise arrive in processEvents().
  observer->stopObserving();
  storage_->objectAdded("1", "Region");
  QCoreApplication::processEvents();
  EXPECT_TRUE(added_.empty());
  observer.reset();
  // The storage outlives the observer and goes on raising signals. A subscription left behind
  // would call into the destroyed object here.
  for (auto* signal : {&storage_->objectAdded, &storage_->objectRemoved, &storage_->objectChanged}) {
    (*signal)("1", "Region");
  }
  storage_->objectLinked("1", "Region", "2", "Region");
  storage_->objectUnlinked("1", "Region", "2", "Region");
  storage_->globalChange();
  QCoreApplication::processEvents();
  EXPECT_TRUE(added_.empty());
}

TEST_F(StorageObserverTest, ForwardsEverySignalWithItsArguments) {
  StorageObserver observer;
  observer.observe(*storage_);
  std::vector<std::string> seen;
  // These connections name no receiver, so the lambdas run directly in the emitting thread and
  // seen is filled without processEvents().
  QObject::connect(&observer, &StorageObserver::objectRemoved, [&](std::string id, std::string) { seen.push_back("removed " + id); });
  QObject::connect(&observer, &StorageObserver::objectChanged, [&](std::string id, std::string) { seen.push_back("changed " + id); });
  // The child's and the parent's id differ in each call below, so swapped arguments would show in
  // the recorded text.
  QObject::connect(&observer, &StorageObserver::objectLinked, [&](std::string id, std::string, std::string parent, std::string) {
    seen.push_back("linked " + id + " " + parent);
  });
  QObject::connect(&observer, &StorageObserver::objectUnlinked, [&](std::string id, std::string, std::string parent, std::string) {
    seen.push_back("unlinked " + id + " " + parent);
  });
  QObject::connect(&observer, &StorageObserver::globalChange, [&] { seen.push_back("global"); });
  QObject::connect(&observer, &StorageObserver::aboutToClose, [&](tavri::ms::IStorage& storage) {
    // Comparing addresses shows that the signal passes on the very storage that is closing.
    seen.push_back(&storage == storage_.get() ? "closing" : "closing another");
  });
  storage_->objectRemoved("a", "Region");
  storage_->objectChanged("b", "Region");
  storage_->objectLinked("c", "Region", "d", "Region");
  storage_->objectUnlinked("e", "Region", "f", "Region");
  storage_->globalChange();
  storage_->aboutToClose(*storage_);
  EXPECT_THAT(seen, testing::ElementsAre("removed a", "changed b", "linked c d", "unlinked e f", "global", "closing"));
}

}  // namespace
