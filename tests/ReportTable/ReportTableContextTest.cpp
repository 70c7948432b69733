/*
 * Checks the defaults of a report context built without a storage: three decimals, no regions, no
 * m/z intervals and no labels.
 */
#include <gtest/gtest.h>

#include "ReportTable/ReportTableContext.h"

namespace {

TEST(ReportTableContext, StartsWithThreeDecimalsAndNothingShown) {
  const ReportTableContext context(nullptr, tavri::ms::Quantity(), nullptr, nullptr);
  EXPECT_EQ(context.getDisplayPrecision(), 3);
  EXPECT_TRUE(context.getRegions().empty());
  EXPECT_TRUE(context.getMzImageIntervals().empty());
  EXPECT_FALSE(context.getLabels());
}

}  // namespace
