/*
 * Checks the colour tables behind the named maps and the model that turns a map name, two
 * fractions or a list of manual colours into a vtkColorTransferFunction. The tests take a table
 * over 0 to 255 from makeNamedColorMap, stretch it onto an interval with
 * rescaleColorTransferFunction, and compare its nodes or sampled colours with what the model hands
 * out. Later tests follow a map through its change signals, its preview pixmap and a bookmark
 * saved and restored through MetaInformation. Transfer function colours are compared as exact
 * doubles, without a tolerance. Each test makes its own model, so their order does not matter.
 */
#include "src/Model/ColorMapModel.h"

#include <QImage>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/ColormapAndTransparencyModel.h"
#include "src/Model/NamedColorMaps.h"
#include "tavri/ms/MetaInformation.h"

namespace {

using Interval = ColorMapModel::Interval;

// GetNodeValue fills six doubles per node: position, red, green, blue, midpoint and sharpness. The
// positions alone tell how many nodes a map has and where they lie.
std::vector<double> colorMapTestPositions(vtkColorTransferFunction* function) {
  std::vector<double> positions;
  double node[6];
  for (int i = 0; i < function->GetSize(); ++i) {
    function->GetNodeValue(i, node);
    positions.push_back(node[0]);
  }
  return positions;
}

// Returns the colour by value so that two samples can be compared with EXPECT_EQ; raw arrays would
// be compared by address.
std::array<double, 3> colorMapTestColour(vtkColorTransferFunction* function, double x) {
  std::array<double, 3> colour{};
  function->GetColor(x, colour.data());
  return colour;
}

TEST(NamedColorMaps, CatalogueNamesAndJetForAnythingElse) {
  const QStringList catalogue{"Jet",  "Tavri",     "Viridis",     "Cube",       "Heat",         "Rainbow",
                              "Cool to Warm", "HSV", "Grayscale", "Blue Yellow", "Green Red", "Cyan Mauve",
                              "Cool", "Hot",       "Rastovue",    "Gradient Red", "Gradient Blue",
                              "Gradient Green", "Gradient Custom"};
  ASSERT_EQ(catalogue.size(), 19);
  // One sample at 100 is enough to tell a map from Jet: a catalogue name missing from the lookup
  // would fall back to Jet and give the same colour.
  auto jet = makeNamedColorMap("Jet", 0, 0);
  for (const QString& name : catalogue) {
    if (name == "Jet") continue;
    auto map = makeNamedColorMap(name, 0.5, 1);
    EXPECT_NE(colorMapTestColour(map, 100), colorMapTestColour(jet, 100)) << name.toStdString();
  }
  // A null name, the name used for manual colours and a lower-case spelling all end at the Jet
  // table, with the same node positions.
  for (const QString& other : {QString(), QString("Manual"), QString("jet")}) {
    auto map = makeNamedColorMap(other, 0, 0);
    EXPECT_EQ(colorMapTestPositions(map), colorMapTestPositions(jet));
    EXPECT_EQ(colorMapTestColour(map, 100), colorMapTestColour(jet, 100));
  }
  // The list of names is shorter than the catalogue, 11 against 19: Tavri can be built by name but
  // is not listed.
  EXPECT_EQ(getColorMapNames().size(), 11);
  EXPECT_FALSE(getColorMapNames().contains("Manual"));
  EXPECT_FALSE(getColorMapNames().contains("Tavri"));
}

TEST(NamedColorMaps, TellingPointsOfTheTables) {
  // Index 7 is the eighth node. In a table with one node per integer it would sit at 7, so Tavri's
  // nodes are spaced more widely.
  EXPECT_EQ(colorMapTestPositions(makeNamedColorMap("Tavri", 0, 0))[7], 223);

  auto heat = makeNamedColorMap("Heat", 0, 0);
  const auto heatPositions = colorMapTestPositions(heat);
  EXPECT_EQ(heatPositions.size(), 249u);
  // Seven positions are left out of a table of 256, which is where 256 - 7 = 249 nodes comes from.
  // Colours there are interpolated from the neighbouring nodes.
  for (double missing : {1.0, 2.0, 3.0, 4.0, 5.0, 253.0, 254.0}) {
    EXPECT_THAT(heatPositions, testing::Not(testing::Contains(missing)));
  }
  const std::array<double, 3> heat128{245 / 255.0, 59 / 255.0, 11 / 255.0};
  EXPECT_EQ(colorMapTestColour(heat, 128), heat128);

  auto cube = makeNamedColorMap("Cube", 0, 0);
  EXPECT_EQ(colorMapTestPositions(cube).size(), 256u);
  const std::array<double, 3> cube64{106 / 255.0, 106 / 255.0, 254 / 255.0};
  EXPECT_EQ(colorMapTestColour(cube, 64), cube64);

  auto viridis = makeNamedColorMap("Viridis", 0, 0);
  EXPECT_EQ(colorMapTestPositions(viridis).size(), 256u);
  const std::array<double, 3> viridisFirst{0.26700401, 0.00487433, 0.32941519};
  const std::array<double, 3> viridisLast{0.99324789, 0.90615657, 0.1439362};
  // The Viridis table holds fractions rather than bytes over 255; checking both ends fixes its
  // direction as well as its values.
  EXPECT_EQ(colorMapTestColour(viridis, 0), viridisFirst);
  EXPECT_EQ(colorMapTestColour(viridis, 255), viridisLast);
}

TEST(NamedColorMaps, CustomGradientRunsFromBlackToTheFullColour) {
  // Hue 0 with saturation 1 is pure red, so the top of the gradient must be (1, 0, 0).
  auto custom = makeNamedColorMap("Gradient Custom", 0.0, 1.0);
  const std::array<double, 3> black{0, 0, 0};
  const std::array<double, 3> red{1, 0, 0};
  EXPECT_EQ(colorMapTestColour(custom, 0), black);
  EXPECT_EQ(colorMapTestColour(custom, 255), red);
}

TEST(ColorMapModel, UnknownNameShowsJetAndKeepsItsText) {
  ColorMapModel model("ColorMap", nullptr);
  model.setColorMap("Sunset", 0, 0);
  EXPECT_EQ(model.getColorMapName(), "Sunset");
  // The expected function is stretched by hand onto 10 to 20. One step is 10 / 255, so 13 lies
  // 76.5 steps up, between two nodes, and the comparison covers interpolation too.
  auto jet = rescaleColorTransferFunction(makeNamedColorMap("Jet", 0, 0), Interval(0, 255), Interval(10, 20));
  EXPECT_EQ(colorMapTestColour(model.getColorTransferFunction(Interval(10, 20)), 13),
            colorMapTestColour(jet, 13));
}

TEST(ColorMapModel, RescalesOntoTheIntervalAndClamps) {
  ColorMapModel model("ColorMap", nullptr);
  // The interval is 255 wide, so one step is exactly 1 and position 100 + i shows Jet's entry i:
  // 132 is compared with 32. Values outside take the nearest end, 0 the first colour and 1000 the
  // last.
  auto function = model.getColorTransferFunction(Interval(100, 355));
  auto jet = makeNamedColorMap("Jet", 0, 0);
  EXPECT_EQ(colorMapTestPositions(function).size(), 256u);
  EXPECT_EQ(colorMapTestColour(function, 132), colorMapTestColour(jet, 32));
  EXPECT_EQ(colorMapTestColour(function, 0), colorMapTestColour(jet, 0));
  EXPECT_EQ(colorMapTestColour(function, 1000), colorMapTestColour(jet, 255));

  // With no width, every sample would fall on one position. The result has two nodes instead, the
  // second 1e10 above the first.
  auto flat = model.getColorTransferFunction(Interval(7, 7));
  EXPECT_THAT(colorMapTestPositions(flat), testing::ElementsAre(7.0, 7.0 + 1e10));
}

// Every node (position, colour, midpoint, sharpness) and the range as if the 256 samples were added
// one point at a time; at a tiny step far from zero positions coincide and later points replace
// earlier ones.
TEST(ColorMapModel, RescaledNodesAreThoseAddedOneByOne) {
  // Near 1e10 neighbouring doubles are about 1.9e-6 apart while the step is 1e-5 / 255, about
  // 3.9e-8, so some 50 samples in a row round to one position. The last case has a step below the
  // smallest normal double.
  const std::vector<std::pair<QString, Interval>> cases{
      {"Jet", Interval(100, 355)},        {"Viridis", Interval(-3.5, 0.25)}, {"Heat", Interval(0, 4.2e9)},
      {"Jet", Interval(1e10, 1e10 + 1e-5)}, {"Viridis", Interval(0, 1e-310)}};
  for (const auto& [name, interval] : cases) {
    SCOPED_TRACE(name.toStdString() + " " + std::to_string(interval.lower()) + " " + std::to_string(interval.upper()));
    auto source = makeNamedColorMap(name, 0, 0);
    auto rescaled = rescaleColorTransferFunction(source, Interval(0, 255), interval);
    auto expected = vtkSmartPointer<vtkColorTransferFunction>::New();
    // Positions are lower + i * step, not a running sum. Rounding decides which samples coincide,
    // so another formula could change the number of nodes.
    const double step = (interval.upper() - interval.lower()) / 255.0;
    for (int i = 0; i < 256; ++i) {
      double colour[3];
      source->GetColor(i * 255.0 / 255.0, colour);
      expected->AddRGBPoint(interval.lower() + i * step, colour[0], colour[1], colour[2]);
    }
    // Stops on a different count, because the loop below reads both functions with the same index.
    ASSERT_EQ(rescaled->GetSize(), expected->GetSize());
    for (int i = 0; i < expected->GetSize(); ++i) {
      std::array<double, 6> got{};
      std::array<double, 6> want{};
      rescaled->GetNodeValue(i, got.data());
      expected->GetNodeValue(i, want.data());
      EXPECT_EQ(got, want) << "node " << i;
    }
    EXPECT_EQ(rescaled->GetRange()[0], expected->GetRange()[0]);
    EXPECT_EQ(rescaled->GetRange()[1], expected->GetRange()[1]);
    EXPECT_TRUE(rescaled->GetClamping());
  }
}

TEST(ColorMapModel, ManualColoursSitAtClassIndexes) {
  ColorMapModel model("ColorMap", nullptr);
  model.setColorMap("Manual", 0, 0);
  model.setManualColors({Qt::red, Qt::green, QColor(0, 0, 255), QColor(255, 255, 255)});
  // The interval does not stretch manual colours: they stay at 0, 1, 2 and 3, one per class.
  // Halfway between blue at 2 and white at 3 gives (0.5, 0.5, 1).
  auto function = model.getColorTransferFunction(Interval(-1000, 1000));
  const std::array<double, 3> blue{0, 0, 1};
  const std::array<double, 3> blend{0.5, 0.5, 1};
  EXPECT_EQ(colorMapTestColour(function, 2), blue);
  EXPECT_EQ(colorMapTestColour(function, 2.5), blend);

  // Class 0 takes the highlight colour while class 1 keeps its green. The sample at -0.3 lies
  // below the first class and shows the highlight too.
  auto highlighted = model.getHighlightedColorTransferFunction(Interval(0, 3), {0}, QColor(255, 255, 0));
  const std::array<double, 3> yellow{1, 1, 0};
  const std::array<double, 3> green{0, 1, 0};
  EXPECT_EQ(colorMapTestColour(highlighted, 0), yellow);
  EXPECT_EQ(colorMapTestColour(highlighted, -0.3), yellow);
  EXPECT_EQ(colorMapTestColour(highlighted, 1), green);
}

// A function built once serves every caller of the same map and interval; after any change of the
// map, its fractions, a bound or the manual colours the caller gets the new map's.
TEST(ColorMapModel, ASharedFunctionAlwaysShowsTheMapAsItIsNow) {
  ColorMapModel model("ColorMap", nullptr);
  // Flattens all six values of each node, so a difference in midpoint or sharpness counts as much
  // as one in colour.
  const auto nodes = [](vtkColorTransferFunction* function) {
    std::vector<double> values;
    double node[6];
    for (int i = 0; i < function->GetSize(); ++i) {
      function->GetNodeValue(i, node);
      values.insert(values.end(), node, node + 6);
    }
    return values;
  };
  // Builds the wanted function from scratch, past the model, so that it shares nothing the model
  // may have kept.
  const auto expected = [](const QString& name, double hue, double saturation, const Interval& interval) {
    return rescaleColorTransferFunction(makeNamedColorMap(name, hue, saturation), Interval(0, 255), interval);
  };
  const auto jet = model.getColorTransferFunction(Interval(0, 10));
  // This compares pointers. Holding jet keeps its object alive, so a newly built function could
  // not turn up at the same address.
  EXPECT_EQ(model.getColorTransferFunction(Interval(0, 10)), jet);
  // Another caller's own copy, changed, changes nothing shared.
  const auto highlighted = model.getHighlightedColorTransferFunction(Interval(0, 10), {3}, QColor(255, 255, 0));
  EXPECT_NE(highlighted, jet);
  EXPECT_EQ(nodes(model.getColorTransferFunction(Interval(0, 10))), nodes(expected("Jet", 0, 0, Interval(0, 10))));

  // A step runs change and then asks for interval; name and hue describe the map expected
  // afterwards. Saturation has no field because the comparison uses 1 throughout.
  struct Step {
    const char* what;
    std::function<void()> change;
    QString name;
    double hue;
    Interval interval;
  };
  // The steps build on each other, so their order matters: one with an empty change differs from
  // its predecessor in the interval alone, and "another hue" in a single fraction. The last
  // returns to the very first request after other maps were shown.
  const std::vector<Step> steps{
      {"another map", [&] { model.setColorMap("Viridis", 0, 0); }, "Viridis", 0, Interval(0, 10)},
      {"another upper bound", [] {}, "Viridis", 0, Interval(0, 11)},
      {"the lower bound -0", [] {}, "Viridis", 0, Interval(-0.0, 11)},
      {"a custom gradient", [&] { model.setColorMap("Gradient Custom", 0.25, 1); }, "Gradient Custom", 0.25,
       Interval(-0.0, 11)},
      {"another hue", [&] { model.setColorMap("Gradient Custom", 0.5, 1); }, "Gradient Custom", 0.5,
       Interval(-0.0, 11)},
      {"the first map again", [&] { model.setColorMap("Jet", 0, 0); }, "Jet", 0, Interval(0, 10)},
  };
  for (const Step& step : steps) {
    step.change();
    // Viridis and Jet are set with saturation 0 yet compared with maps built with 1, which works
    // because their tables do not depend on the fractions.
    EXPECT_EQ(nodes(model.getColorTransferFunction(step.interval)),
              nodes(expected(step.name, step.hue, 1, step.interval)))
        << step.what;
  }

  model.setColorMap("Manual", 0, 0);
  // Name and interval stay the same for both requests below, so the colour at class 1 can turn
  // from green to blue only if the answer follows the colour list.
  model.setManualColors({Qt::red, Qt::green});
  const std::array<double, 3> green{0, 1, 0};
  EXPECT_EQ(colorMapTestColour(model.getColorTransferFunction(Interval(0, 1)), 1), green);
  model.setManualColors({Qt::red, QColor(0, 0, 255)});
  const std::array<double, 3> blue{0, 0, 1};
  EXPECT_EQ(colorMapTestColour(model.getColorTransferFunction(Interval(0, 1)), 1), blue);
}

TEST(ColorMapModel, SignalsOnlyRealChanges) {
  ColorMapModel model("ColorMap", nullptr);
  QSignalSpy map(&model, &ColorMapModel::colorMapChanged);
  QSignalSpy manual(&model, &ColorMapModel::manualColorsChanged);
  // A new model already stands at Jet with both fractions 0 and no manual colours, so neither call
  // changes anything.
  model.setColorMap("Jet", 0, 0);
  model.setManualColors({});
  EXPECT_EQ(map.count() + manual.count(), 0);
  // A new hue counts as a change even under the same name.
  model.setColorMap("Jet", 0.25, 0);
  ASSERT_EQ(map.count(), 1);
  EXPECT_EQ(map.at(0).at(0).toString(), "Jet");
  model.setManualColors({Qt::red, Qt::blue});
  // The repeated list is silent, so two of the three calls are counted.
  model.setManualColors({Qt::red, Qt::blue});
  model.setManualColors({Qt::red, Qt::green});
  EXPECT_EQ(manual.count(), 2);
}

// Preview columns of the manual colours: colour count → colours of the 32 columns.
class ColorMapModelManualPreview : public testing::TestWithParam<int> {};

TEST_P(ColorMapModelManualPreview, SpreadsColoursOverColumns) {
  const int count = GetParam();
  const QList<QColor> palette{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
  ColorMapModel model("tmp", nullptr);
  model.setColorMap("Manual", 0, 0);
  model.setManualColors(palette.mid(0, count));
  const QImage image = model.createPixmap(32, 16).toImage();
  // Integer division gives each colour its share and the last colour the rest. With five colours
  // the share is 32 / 5 = 6: the first four fill columns 0 to 23 and the fifth fills 24 to 31,
  // where x / share would reach 5 at column 30 without the cap.
  const int share = 32 / count;
  for (int x = 0; x < 32; ++x) {
    const int expected = std::min(x / share, count - 1);
    EXPECT_EQ(image.pixelColor(x, 8), palette[expected]) << "column " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, ColorMapModelManualPreview, testing::Values(4, 5));

TEST(ColorMapModel, PreviewOfANamedMapFollowsItsColours) {
  ColorMapModel model("tmp", nullptr);
  model.setColorMap("Gradient Red", 0, 0);
  // With 256 columns each one shows one table entry, so column 128 has a red of 128.
  const QImage image = model.createPixmap(256, 4).toImage();
  EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(255, 1), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(128, 1), QColor(128, 0, 0));
}

TEST(ColorMapModel, BookmarkRoundTrip) {
  ColormapAndTransparencyModel pair(nullptr);
  pair.getColorMapModel()->setColorMap("Gradient Custom", 0.125, 0.5);
  pair.getTransparencyModel()->setTransparency(30);
  tavri::ms::MetaInformation state;
  state.enterGroup("MzImage");
  pair.saveState(state);
  // Leaving the group returns to the root, so that entering it again below leads to the same
  // "MzImage/" prefix instead of a nested one.
  state.leaveGroup();
  EXPECT_THAT(state.getValues(),
              testing::IsSupersetOf({testing::Pair("MzImage/ColorMap/ColorMap", "Gradient Custom"),
                                     testing::Pair("MzImage/ColorMap/Hue", "0.125"),
                                     testing::Pair("MzImage/ColorMap/Saturation", "0.5"),
                                     testing::Pair("MzImage/Transparency/Transparency", "30")}));
  ColormapAndTransparencyModel restored(nullptr);
  QSignalSpy map(restored.getColorMapModel(), &ColorMapModel::colorMapChanged);
  state.enterGroup("MzImage");
  restored.restoreState(state);
  EXPECT_EQ(restored.getColorMapModel()->getColorMapName(), "Gradient Custom");
  EXPECT_FLOAT_EQ(restored.getTransparencyModel()->getTransparency(), 30);
  // Name, hue and saturation arrive as one change, so a listener hears a single signal for the
  // whole restore.
  EXPECT_EQ(map.count(), 1);

  // Nothing stored reads as the empty name, shown as Jet.
  tavri::ms::MetaInformation empty;
  restored.getColorMapModel()->restoreState(empty);
  EXPECT_EQ(restored.getColorMapModel()->getColorMapName(), "");
}

}  // namespace
