/*
 * Drives a callback object through its progress, status, warning, error and cancel calls and
 * checks what comes out, either as return values or as Qt signals recorded by spies. Where timing
 * matters the object gets a hand-set clock: the test sets the time, reports, then reads the spy.
 * The last test asks Qt's cast by class name for the object, both as itself and as the library's
 * interface.
 */
#include "Common/QtCallback.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand: the throttle never depends on how fast the test runs.
struct QtCallbackTestClock {
  qint64 now = 0;
  QtCallback::Clock function() {
    // The lambda keeps a pointer to this clock, so later changes to now reach the callback. The
    // clock must outlive the callback, hence it is declared first in the tests.
    return [this] { return now; };
  }
};

TEST(QtCallback, ProgressIsEmittedAtMostOncePer100Milliseconds) {
  QtCallbackTestClock clock;
  QtCallback callback(nullptr, clock.function());
  QSignalSpy spy(&callback, &QtCallback::progressChanged);

  clock.now = 100;  // not more than 100 ms since construction: dropped
  EXPECT_FALSE(callback.progress(10));
  // 101 is more than 100 after the start at 0, so 20 is emitted and the wait restarts here; 202 is
  // again 101 later and passes.
  clock.now = 101;
  callback.progress(20);
  clock.now = 150;  // within 100 ms of the last emitted one: a final 100 % is lost too
  callback.progress(100);
  clock.now = 202;
  callback.progress(30);

  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].toDouble(), 20);
  EXPECT_EQ(spy[1][0].toDouble(), 30);
}

TEST(QtCallback, CancelStateIsReturnedEvenWhenTheReportIsDropped) {
  QtCallbackTestClock clock;
  QtCallback callback(nullptr, clock.function());
  callback.setCancelled();  // no argument means true
  // The clock still stands at 0, so this report is throttled and only the return value can carry
  // the cancel state.
  EXPECT_TRUE(callback.progress(1));
  EXPECT_TRUE(callback.isCancelled());

  callback.error("broken");
  EXPECT_TRUE(callback.hasError());
  callback.clear();
  EXPECT_FALSE(callback.progress(1));
  EXPECT_FALSE(callback.isCancelled());
  EXPECT_FALSE(callback.hasError());
}

TEST(QtCallback, ReportsBecomeSignalsWithUtf8Texts) {
  QtCallback callback;
  QSignalSpy status(&callback, &QtCallback::statusChanged);
  QSignalSpy warning(&callback, &QtCallback::warningOccured);
  QSignalSpy error(&callback, &QtCallback::errorOccured);
  QSignalSpy finished(&callback, &QtCallback::finishedWork);

  callback.status(0, 0, "Loading");
  callback.status(2, 4, "Größe µm");
  callback.warning("Wärme");
  callback.error("Fehler ä");
  callback.finished();

  ASSERT_EQ(status.count(), 2);
  EXPECT_EQ(status[0], (QList<QVariant>{0, 0, QString("Loading")}));
  EXPECT_EQ(status[1], (QList<QVariant>{2, 4, QString::fromUtf8("Größe µm")}));
  ASSERT_EQ(warning.count(), 1);
  EXPECT_EQ(warning[0][0].toString(), QString::fromUtf8("Wärme"));
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error[0][0].toString(), QString::fromUtf8("Fehler ä"));
  EXPECT_TRUE(callback.hasError());
  EXPECT_EQ(finished.count(), 1);
}

TEST(QtCallback, CastsByNameToItselfAndTheLibraryCallback) {
  QtCallback callback;
  QObject* object = &callback;
  EXPECT_EQ(object->qt_metacast("QtCallback"), static_cast<void*>(&callback));
  // A base class part may lie at another address than the whole object, so the expected pointer is
  // converted to the base before it becomes void*.
  EXPECT_EQ(object->qt_metacast("tavri::Callback"),
            static_cast<void*>(static_cast<tavri::Callback*>(&callback)));
}

}  // namespace
