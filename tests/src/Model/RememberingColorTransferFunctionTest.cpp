#include "src/Model/RememberingColorTransferFunction.h"

#include <gtest/gtest.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <array>
#include <vector>

#include "src/Model/NamedColorMaps.h"

namespace {

std::array<double, 3> rememberingColour(vtkColorTransferFunction& function, double x) {
  std::array<double, 3> rgb{};
  function.GetColor(x, rgb.data());
  return rgb;
}

// The colours asked for again are those a plain function of the same nodes gives, before and after
// every kind of change of the function.
TEST(RememberingColorTransferFunction, GivesThePlainFunctionsColoursThroughEveryChange) {
  vtkNew<RememberingColorTransferFunction> remembering;
  remembering->DeepCopy(makeNamedColorMap("Jet", 0, 0));
  vtkNew<vtkColorTransferFunction> plain;
  std::vector<double> xs{-5, 0, 0.5, 31.7, 128, 200.25, 255, 300};
  for (int i = 0; i < 5000; ++i) xs.push_back(i * 0.05);  // more than it keeps
  const auto same = [&](const char* what) {
    plain->DeepCopy(remembering);
    for (int round = 0; round < 2; ++round) {
      for (const double x : xs) {
        ASSERT_EQ(rememberingColour(*remembering, x), rememberingColour(*plain, x)) << what << " at " << x;
      }
    }
  };
  same("jet");
  remembering->AddRGBPoint(128, 1, 1, 1);
  same("a node added");
  remembering->RemovePoint(128);
  same("the node removed");
  remembering->ClampingOff();
  same("clamping off");
  remembering->SetColorSpaceToHSV();
  same("another colour space");
  remembering->DeepCopy(makeNamedColorMap("Viridis", 0, 0));
  same("another map copied in");
}

TEST(RememberingColorTransferFunction, IsWhatAColourMapRescaledInto) {
  const auto rescaled = rescaleColorTransferFunction(makeNamedColorMap("Jet", 0, 0), {0, 255}, {10, 20});
  EXPECT_NE(RememberingColorTransferFunction::SafeDownCast(rescaled), nullptr);
}

}  // namespace
