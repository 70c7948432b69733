/*
 * Checks how callbacks pass status, progress, warnings, errors and the cancel question on to one
 * another. The forwarding and aggregate tests put a RecordingCallback at the receiving end, drive
 * the callback under test and compare the recorded strings in order, so an extra, missing or
 * reordered call fails. The logging tests compare the complete text written to a string stream
 * instead. Receivers and streams are declared before the callback that refers to them and
 * therefore outlive it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tavri/AggregateCallback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ForwardStepCallback.h"
#include "tavri/LoggingCallback.h"
#include "tavri/NoCallback.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/RecordingCallback.h"

namespace tavri {
namespace {

using testing::ElementsAre;

using test::RecordingCallback;

TEST(NoCallback, NeverAsksToStop) {
  NoCallback callback;
  EXPECT_FALSE(callback.progress(50));
  EXPECT_FALSE(callback.isCancelled());
  callback.error("x");
  EXPECT_TRUE(callback.hasError());
  callback.clear();
  EXPECT_FALSE(callback.hasError());
}

TEST(ForwardCallback, ShiftsStepsAndReplacesTheLastStepIndex) {
  RecordingCallback parent;
  ForwardCallback forward(parent, 8, 1);
  // Step 2 is shifted by 1 to 3, and the inner last index 5 gives way to 8. The call to finished()
  // leaves no record, because the parent's own work goes on after the inner part ends.
  forward.status(2, 5, "t");
  forward.progress(40);
  forward.finished();
  EXPECT_THAT(parent.calls_, ElementsAre("status 3/8 t", "progress 40"));
}

TEST(ForwardCallback, WithForwardingOffPassesOnlyWarningsErrorsAndTheCancelQuestion) {
  RecordingCallback parent;
  parent.cancel();
  ForwardCallback forward(parent, 3, 0);
  forward.setForwardStatus(false);
  forward.setForwardProgress(false);
  forward.status(0, 3, "t");
  // The answer still comes from the parent: it records the cancel question, not the progress
  // value, and its true is handed back.
  EXPECT_TRUE(forward.progress(10));
  forward.warning("w");
  forward.error("e");
  EXPECT_THAT(parent.calls_, ElementsAre("isCancelled", "warning w", "error e"));
  EXPECT_TRUE(parent.hasError()) << "an error anywhere in the chain flags every callback up it";
}

TEST(ForwardStepCallback, ScalesInnerProgressOntoTheParentStep) {
  RecordingCallback parent;
  ForwardStepCallback forward(parent, 4, 2);
  forward.progress(50);  // before any inner status: k = 0, n = 0, passed unchanged
  // Last index 3 means four sub-steps, so each is worth 100 / 4 = 25 points of the parent step.
  forward.status(1, 3, "inner");
  forward.progress(50);  // 1 * 25 + 0.5 * 25
  // Moves the parent from step 2 to 3 and leaves the inner position alone, so 100 becomes 1 * 25 +
  // 1 * 25 = 50.
  forward.nextStep("next");
  forward.progress(100);  // sub-step stays 1 of 4 steps
  EXPECT_THAT(parent.calls_,
              ElementsAre("progress 50", "status 2/4 inner", "progress 37.5", "status 3/4 next", "progress 50"));
}

TEST(LoggingCallback, WritesStepsCoarseProgressWarningsAndErrors) {
  std::ostringstream out;
  LoggingCallback callback(out);
  callback.setLogTime(false);
  callback.status(0, 3, "load");
  // Each value is measured against the one passed just before it, not the last one written: 12 is
  // 12 above the first value but only 7 above 5, so it is left out.
  for (double p : {0.0, 5.0, 12.0, 30.0}) callback.progress(p);  // only 30 jumps more than 10 points
  callback.status(0, 3, "again");                                 // same step: no prefix
  callback.status(1, 3, "write");                                 // new step: preceded by an empty line
  callback.warning("w");
  callback.error("e");
  callback.finished();
  EXPECT_EQ(out.str(),
            "Started step 1 of 4 : load\n30\nagain\n\nStarted step 2 of 4 : write\nWarning: w\nError: e\nFinished\n");
}

TEST(LoggingCallback, StartsLinesWithATimeStamp) {
  const test::FixedLocalTime clock;
  std::ostringstream out;
  LoggingCallback callback(out);
  callback.warning("w");
  EXPECT_EQ(out.str(), "2026-03-05 07:08  Warning: w\n");
}

TEST(AggregateCallback, ReachesEveryMemberAndStopsAtTheFirstCancel) {
  AggregateCallback empty;
  EXPECT_FALSE(empty.isCancelled());
  EXPECT_FALSE(empty.progress(1));

  RecordingCallback first, second;
  AggregateCallback aggregate;
  aggregate.add(first);
  aggregate.add(second);
  aggregate.status(0, 1, "s");
  aggregate.error("e");
  EXPECT_THAT(second.calls_, ElementsAre("status 0/1 s", "error e"));
  EXPECT_TRUE(second.hasError());

  first.cancel();
  // Drops the earlier status and error records so that the comparisons below see only what
  // progress(5) causes.
  first.calls_.clear();
  second.calls_.clear();
  EXPECT_TRUE(aggregate.progress(5));
  // The value itself reaches both members; only the cancel question that follows ends at the first
  // yes.
  EXPECT_THAT(first.calls_, ElementsAre("progress 5", "isCancelled"));
  EXPECT_THAT(second.calls_, ElementsAre("progress 5")) << "members after the first cancel are not asked";
}

}  // namespace
}  // namespace tavri
