#include "src/ModelBehavior/SpotColorInitialization.h"

#include <gtest/gtest.h>

#include "src/Model/SpectrumModel.h"
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"

namespace {

using SpotColorInitializationTest = tavri::test::ModelBehaviorTesting;

void spotColorInitializationExpectHue(const QColor& color, double hue) {
  EXPECT_NEAR(color.hsvHueF(), hue, 1e-3);
  EXPECT_DOUBLE_EQ(color.hsvSaturationF(), 1);
  EXPECT_DOUBLE_EQ(color.valueF(), 1);
  EXPECT_DOUBLE_EQ(color.alphaF(), 1);
}

TEST_F(SpotColorInitializationTest, NewSpectraGetHuesAlongTheGoldenRatio) {
  auto& spectra = model_.getSpectra();
  ASSERT_EQ(spectra.size(), 1u);
  // Made with the central model, before the behaviour.
  EXPECT_EQ(spectra.at(0)->getColor(), QColor(Qt::blue));
  // Each the fraction of the previous hue (1 at first) plus 0.618033988749895.
  for (const double hue : {0.618, 0.236, 0.854}) spotColorInitializationExpectHue(spectra.add()->getColor(), hue);
  // The spectrum a clear adds is new too.
  model_.clear();
  ASSERT_EQ(spectra.size(), 1u);
  spotColorInitializationExpectHue(spectra.at(0)->getColor(), 0.472);
  EXPECT_EQ(window_->findChildren<SpotColorInitialization*>().size(), 1);
}

}  // namespace
