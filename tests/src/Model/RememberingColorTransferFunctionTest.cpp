/*
 * Checks that a colour function which remembers its answers can't be told from VTK's plain one.
 * One test changes a single function step by step and asks for the same positions again after each
 * change, so an answer kept too long would show. The parameterised test builds a remembering and a
 * plain function from the same recipe and compares them bit by bit at positions chosen around the
 * nodes, spans and ends. The last one checks that rescaling a colour map yields the remembering
 * kind.
 */
#include "src/Model/RememberingColorTransferFunction.h"

#include <gtest/gtest.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "src/Model/NamedColorMaps.h"

namespace {

// Takes the base class so that both kinds of function are asked through the same call.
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
  // Besides positions inside the map, -5 and 300 lie beyond its ends, where clamping decides the
  // colour.
  std::vector<double> xs{-5, 0, 0.5, 31.7, 128, 200.25, 255, 300};
  for (int i = 0; i < 5000; ++i) xs.push_back(i * 0.05);  // more than it keeps
  const auto same = [&](const char* what) {
    // The plain function is copied afresh on each call, so it reflects the latest change and holds
    // no earlier answers.
    plain->DeepCopy(remembering);
    // The second round asks for every position again, so answers kept from the first are compared
    // too. A failed assertion leaves this lambda but not the test; the later changes are still
    // tried.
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

// A function of many nodes, the shapes a colour map's nodes take.
struct ManyNodesCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Runs once on each of the two functions compared, so it must set up the same nodes and options
  // every time.
  std::function<void(vtkColorTransferFunction&)> build;
};

// Adds `count` evenly spaced nodes; `count` must be at least 2, as the shade divides by `count -
// 1`. With 100 nodes from -1 in steps of 0.37 the last lies at 35.63. `shade` scales red and blue
// but leaves green alone.
void rememberingNodes(vtkColorTransferFunction& function, int count, double from, double step, double midpoint,
                      double sharpness, double shade = 1) {
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    function.AddRGBPoint(from + i * step, shade * t, std::fabs(std::sin(7.0 * t)), shade * (1 - t * t), midpoint,
                         sharpness);
  }
}

class RememberingManyNodes : public testing::TestWithParam<ManyNodesCase> {};

// Every colour, asked once, is the plain function's to the bit: at the nodes themselves (where
// the whole function meets a node as the end of the span before it), just beside them, inside
// the spans, along an image's ramp, beyond both ends and at NaN and the infinities.
TEST_P(RememberingManyNodes, GivesThePlainFunctionsColoursToTheBit) {
  vtkNew<RememberingColorTransferFunction> remembering;
  GetParam().build(*remembering);
  vtkNew<vtkColorTransferFunction> plain;
  GetParam().build(*plain);
  std::vector<double> xs{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
  double node[6];
  for (int i = 0; i < remembering->GetSize(); ++i) {
    // Fills in position, red, green, blue, midpoint and sharpness; the positions are what this
    // test uses.
    remembering->GetNodeValue(i, node);
    xs.push_back(node[0]);
    // The nearest doubles on either side of the node, where choosing the wrong span would show.
    xs.push_back(std::nextafter(node[0], -std::numeric_limits<double>::infinity()));
    xs.push_back(std::nextafter(node[0], std::numeric_limits<double>::infinity()));
    double next[6];
    if (i + 1 < remembering->GetSize() && remembering->GetNodeValue(i + 1, next) == 1) {
      // Seven points divide the span into eighths: between nodes at 0 and 1 they run from 0.125 to
      // 0.875. Two nodes at one position simply give that position again.
      for (int k = 1; k < 8; ++k) xs.push_back(node[0] + (next[0] - node[0]) * k / 8);
    }
  }
  const double* range = remembering->GetRange();
  const double width = range[1] - range[0];
  // Three ramps: the whole range, a part inside it, and one reaching a full width beyond each end.
  for (const auto& [lo, hi] : {std::pair{range[0], range[1]}, std::pair{range[0] + width / 3, range[1] - width / 7},
                               std::pair{range[0] - width, range[1] + width}}) {
    const double step = (hi - lo) / 255.0;
    // Step 255 may round past `hi` and step 256 overshoots it, so both are cut back. From 0 to
    // 255, step 256 would give 256 and becomes 255.
    for (int i = 0; i < 257; ++i) xs.push_back(std::min(lo + i * step, hi));
  }
  for (const double x : xs) {
    const std::array<double, 3> expected = rememberingColour(*plain, x);
    const std::array<double, 3> got = rememberingColour(*remembering, x);
    // Compares bytes because `==` would call equal NaNs different and 0.0 and -0.0 the same.
    ASSERT_EQ(std::memcmp(got.data(), expected.data(), sizeof got), 0)
        << "at " << x << ": " << got[0] << " " << got[1] << " " << got[2] << " against " << expected[0] << " "
        << expected[1] << " " << expected[2];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, RememberingManyNodes,
    testing::Values(
        ManyNodesCase{"viridisRescaled",
                      [](vtkColorTransferFunction& f) {
                        // Moves the map's ends from 0 and 255 to 0.013 and 873.5, so node
                        // positions are no longer whole numbers.
                        f.DeepCopy(rescaleColorTransferFunction(makeNamedColorMap("Viridis", 0, 0), {0, 255},
                                                                {0.013, 873.5}));
                      }},
        ManyNodesCase{"jetRescaledNegative",
                      [](vtkColorTransferFunction& f) {
                        f.DeepCopy(
                            rescaleColorTransferFunction(makeNamedColorMap("Jet", 0, 0), {0, 255}, {-3e4, -2e4}));
                      }},
        ManyNodesCase{"labCurved",
                      [](vtkColorTransferFunction& f) {
                        f.SetColorSpaceToLab();
                        // A midpoint other than 0.5 and a sharpness above 0 make the colours
                        // between nodes follow a curve instead of a straight line.
                        rememberingNodes(f, 100, -1, 0.37, 0.3, 0.6);
                      }},
        // Near zero a node's position is not the one before plus the span between them (-0.3699 + 0.2603).
        ManyNodesCase{"spansThatDoNotAddUp",
                      [](vtkColorTransferFunction& f) {
                        f.SetColorSpaceToLab();
                        for (int i = 0; i < 100; ++i) {
                          const double t = i - 50;
                          // The cube spreads the nodes from -1712.5 to about 1611.8 while the
                          // spans next to zero are just 0.0137 wide.
                          f.AddRGBPoint(t * t * t * 0.0137, i / 99.0, std::fabs(std::cos(i)), 1 - i / 99.0, 0.5, 0);
                        }
                      }},
        ManyNodesCase{"hsvWrapped",
                      [](vtkColorTransferFunction& f) {
                        f.SetColorSpaceToHSV();
                        f.HSVWrapOff();
                        rememberingNodes(f, 70, 10, 1.5, 0.5, 0);
                      }},
        ManyNodesCase{"divergingStepsUnclamped",
                      [](vtkColorTransferFunction& f) {
                        f.SetColorSpaceToDiverging();
                        f.ClampingOff();
                        // Sharpness 1 turns each span into a step at its midpoint. Of the eighths
                        // asked for, 0.75 still has the left node's colour and 0.875 already the
                        // right one's.
                        rememberingNodes(f, 90, 0, 1, 0.8, 1);
                      }},
        ManyNodesCase{"belowAndAboveColours",
                      [](vtkColorTransferFunction& f) {
                        f.UseBelowRangeColorOn();
                        f.UseAboveRangeColorOn();
                        // The two colours mirror each other, so mixing up the ends would show. The
                        // nodes run from 5 to 27.25.
                        f.SetBelowRangeColor(0.25, 0.5, 0.75);
                        f.SetAboveRangeColor(0.75, 0.5, 0.25);
                        rememberingNodes(f, 90, 5, 0.25, 0.5, 0);
                      }},
        ManyNodesCase{"logScaleAcrossZero",
                      [](vtkColorTransferFunction& f) {
                        f.SetScaleToLog10();
                        // The nodes run from -5 to 152.5 and the third lies exactly at 0, where a
                        // logarithm has no value.
                        rememberingNodes(f, 64, -5, 2.5, 0.5, 0);
                      }},
        ManyNodesCase{"logScale",
                      [](vtkColorTransferFunction& f) {
                        f.SetScaleToLog10();
                        // The same shape shifted to start at 1, so every position has a logarithm.
                        rememberingNodes(f, 64, 1, 2.5, 0.5, 0);
                      }},
        ManyNodesCase{"duplicatePositions",
                      [](vtkColorTransferFunction& f) {
                        // Has to come before the nodes: without it the second set would replace
                        // the first. With it, each position from 0 to 39 carries two nodes of
                        // different colour and curve.
                        f.AllowDuplicateScalarsOn();
                        rememberingNodes(f, 40, 0, 1, 0.5, 0);
                        rememberingNodes(f, 40, 0, 1, 0.4, 0.2, 0.5);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RememberingColorTransferFunction, IsWhatAColourMapRescaledInto) {
  const auto rescaled = rescaleColorTransferFunction(makeNamedColorMap("Jet", 0, 0), {0, 255}, {10, 20});
  // `SafeDownCast` gives null for any other class, so this fails if rescaling returned a plain
  // function.
  EXPECT_NE(RememberingColorTransferFunction::SafeDownCast(rescaled), nullptr);
}

}  // namespace
