/*
 * Turns fixed tables of control points into VTK colour transfer functions, chosen by name and
 * spanning positions 0 to 255, and resamples such a function onto another value interval. The
 * larger tables are built on first use and kept in function-local statics, while each request gets
 * a transfer function of its own, so changing one leaves the others alone. A caller typically
 * makes a map by name first and then rescales it from 0..255 to the interval of its data.
 */
#include "src/Model/NamedColorMaps.h"

#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <vector>

#include "src/Model/RememberingColorTransferFunction.h"
#include "src/Model/ViridisTable.h"

namespace {

// The channels are either fractions from 0 to 1 or bytes from 0 to 255, and nothing in the point
// tells which. The table has to go to the matching function below: fractions read as bytes would
// come out almost black.
struct NamedColorMapPoint {
  double position;
  double red, green, blue;
};

using NamedColorMapTable = std::vector<NamedColorMapPoint>;

vtkSmartPointer<vtkColorTransferFunction> namedColorMapFromFractions(const NamedColorMapTable& points) {
  auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
  for (const auto& point : points) function->AddRGBPoint(point.position, point.red, point.green, point.blue);
  return function;
}

vtkSmartPointer<vtkColorTransferFunction> namedColorMapFromBytes(const NamedColorMapTable& points) {
  auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
  for (const auto& point : points) {
    // VTK takes channels from 0 to 1: the first row of Cube, 123, 2, 144, becomes about 0.482,
    // 0.008, 0.565.
    function->AddRGBPoint(point.position, point.red / 255.0, point.green / 255.0, point.blue / 255.0);
  }
  return function;
}

// A map with a point at every integer position between the first and last telling row,
// ramping linearly between the rows.
NamedColorMapTable namedColorMapRamp(const NamedColorMapTable& rows) {
  // Rows must be in ascending order at whole positions, as positions are cut to int, and there
  // must be at least one, as the last is read unconditionally.
  NamedColorMapTable points;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const auto& from = rows[i];
    const auto& to = rows[i + 1];
    // The end of a segment is left to the next one, so a row shared by two segments gives one
    // point. Two rows at the same position give no pass and thus no division by zero.
    for (int position = static_cast<int>(from.position); position < static_cast<int>(to.position); ++position) {
      // Between Cube's rows at 0 and 6, position 3 has t = 0.5: red 123 + 0.5 * 5 = 125.5 rounds
      // to 126, green is 5 and blue 151.
      const double t = (position - from.position) / (to.position - from.position);
      points.push_back({static_cast<double>(position), std::round(from.red + t * (to.red - from.red)),
                        std::round(from.green + t * (to.green - from.green)),
                        std::round(from.blue + t * (to.blue - from.blue))});
    }
  }
  // No segment starts at the last row, so it is added here, unrounded.
  points.push_back(rows.back());
  return points;
}

const NamedColorMapTable& namedColorMapCube() {
  static const NamedColorMapTable points = namedColorMapRamp({
      {0, 123, 2, 144},    {6, 128, 8, 158},    {16, 134, 19, 184},  {32, 131, 55, 216},  {48, 118, 83, 244},
      {64, 106, 106, 254}, {80, 95, 131, 243},  {96, 81, 151, 224},  {112, 65, 171, 202}, {128, 57, 186, 177},
      {144, 67, 199, 148}, {160, 75, 210, 120}, {176, 86, 220, 90},  {192, 98, 229, 72},  {208, 130, 234, 80},
      {224, 164, 236, 85}, {240, 187, 236, 88}, {252, 204, 236, 90}, {255, 209, 235, 91},
  });
  return points;
}

// No points at 1..5 and 253, 254; 0 and 6..15 share one colour.
const NamedColorMapTable& namedColorMapHeat() {
  static const NamedColorMapTable points = [] {
    NamedColorMapTable ramp = namedColorMapRamp({
        {6, 4, 1, 95},        {15, 4, 1, 95},       {16, 4, 1, 99},       {32, 6, 1, 173},
        {48, 13, 1, 232},     {64, 96, 1, 153},     {80, 180, 1, 74},     {96, 243, 2, 14},
        {112, 244, 31, 13},   {128, 245, 59, 11},   {144, 246, 86, 10},   {160, 248, 115, 8},
        {176, 249, 143, 6},   {192, 250, 172, 5},   {208, 251, 200, 3},   {224, 248, 254, 9},
        {240, 251, 254, 139}, {252, 253, 254, 237},
    });
    // The end points are added outside the ramp, which would otherwise fill the gaps with rounded
    // colours. In the gaps VTK interpolates instead: at 253 blue is 237 + 8 / 3, about 239.7, not
    // a whole byte.
    NamedColorMapTable table{{0, 4, 1, 95}};
    table.insert(table.end(), ramp.begin(), ramp.end());
    table.push_back({255, 253, 254, 245});
    return table;
  }();
  return points;
}

const NamedColorMapTable& namedColorMapCoolToWarm() {
  static const NamedColorMapTable points = [] {
    static const std::array<std::array<double, 3>, 33> colours{{
        {59, 76, 192},   {68, 90, 204},   {77, 104, 215},  {87, 117, 225},  {98, 130, 234},  {108, 142, 241},
        {119, 154, 247}, {130, 165, 251}, {141, 176, 254}, {152, 185, 255}, {163, 194, 255}, {174, 201, 253},
        {184, 208, 249}, {194, 213, 244}, {204, 217, 238}, {213, 219, 230}, {221, 221, 221}, {229, 216, 209},
        {236, 211, 197}, {241, 204, 185}, {245, 196, 173}, {247, 187, 160}, {247, 177, 148}, {247, 166, 135},
        {244, 154, 123}, {241, 141, 111}, {236, 127, 99},  {229, 112, 88},  {222, 96, 77},   {213, 80, 66},
        {203, 62, 56},   {192, 40, 47},   {180, 4, 38},
    }};
    NamedColorMapTable table;
    for (std::size_t k = 0; k < colours.size(); ++k) {
      // The 33 colours lie 255 / 32, about 7.97, apart: the grey 221, 221, 221 at k = 16 falls on
      // 127.5 and the last colour on 255. Most positions are fractional, so this table cannot go
      // through the ramp, which cuts them to int.
      table.push_back({255.0 * k / 32.0, colours[k][0], colours[k][1], colours[k][2]});
    }
    return table;
  }();
  return points;
}

vtkSmartPointer<vtkColorTransferFunction> namedColorMapViridis() {
  // One node per table row at x = row; built at once (a point added one by one sorts all nodes).
  std::array<double, 3 * 256> table{};
  for (int i = 0; i < 256; ++i) {
    // Red, green and blue of a row lie side by side, the layout BuildFunctionFromTable reads. The
    // values are passed on undivided, so the table must hold fractions from 0 to 1.
    for (int c = 0; c < 3; ++c) table[3 * i + c] = viridisTable[i][c];
  }
  auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
  function->BuildFunctionFromTable(0, 255, 256, table.data());
  return function;
}

vtkSmartPointer<vtkColorTransferFunction> namedColorMapJet() {
  return namedColorMapFromFractions(
      {{0, 0, 0, 0.55}, {32, 0, 0, 1}, {96, 0, 1, 1}, {160, 1, 1, 0}, {224, 1, 0, 0}, {255, 0.5, 0, 0}});
}

}  // namespace

// Names are compared exactly, including case, and an unknown one gives Jet rather than an empty
// pointer. Hue and saturation, from 0 to 1, matter for "Gradient Custom" alone. Every map has
// points at 0 and 255, which rescaling from that interval relies on.
vtkSmartPointer<vtkColorTransferFunction> makeNamedColorMap(const QString& name, double hue, double saturation) {
  if (name == "Jet") return namedColorMapJet();
  if (name == "Tavri") {
    return namedColorMapFromBytes({{0, 8, 29, 88},
                                   {32, 37, 52, 148},
                                   {64, 34, 94, 168},
                                   {96, 29, 145, 192},
                                   {128, 65, 182, 196},
                                   {160, 127, 205, 187},
                                   {192, 199, 233, 180},
                                   {223, 237, 248, 177},
                                   {255, 255, 255, 217}});
  }
  if (name == "Viridis") return namedColorMapViridis();
  if (name == "Cube") return namedColorMapFromBytes(namedColorMapCube());
  if (name == "Heat") return namedColorMapFromBytes(namedColorMapHeat());
  if (name == "Rainbow") {
    return namedColorMapFromFractions(
        {{0, 0, 0, 1}, {96, 0, 1, 1}, {128, 0, 1, 0.33}, {164, 1, 1, 0}, {255, 1, 0, 0}});
  }
  if (name == "Cool to Warm") return namedColorMapFromBytes(namedColorMapCoolToWarm());
  if (name == "HSV") {
    return namedColorMapFromFractions({{0, 1, 0, 0},
                                       {48, 1, 1, 0},
                                       {90, 0, 1, 0},
                                       {104, 0, 1, 0.33},
                                       {132, 0, 1, 1},
                                       {174, 0, 0, 1},
                                       {204, 0.66, 0, 1},
                                       {220, 1, 0, 1},
                                       {255, 0.5, 0, 0}});
  }
  if (name == "Grayscale") return namedColorMapFromFractions({{0, 0.1, 0.1, 0.1}, {255, 0.95, 0.95, 0.95}});
  if (name == "Blue Yellow") return namedColorMapFromBytes({{0, 0, 0, 255}, {255, 255, 255, 0}});
  if (name == "Green Red") return namedColorMapFromBytes({{0, 0, 128, 0}, {255, 198, 57, 32}});
  if (name == "Cyan Mauve") return namedColorMapFromBytes({{0, 0, 152, 191}, {255, 195, 119, 86}});
  if (name == "Cool") return namedColorMapFromFractions({{0, 0, 1, 1}, {255, 1, 0, 1}});
  if (name == "Hot") {
    return namedColorMapFromFractions(
        {{0, 0.15, 0, 0}, {96, 0.95, 0, 0}, {192, 0.95, 0.95, 0}, {255, 0.95, 0.95, 0.95}});
  }
  if (name == "Rastovue") {
    return namedColorMapFromFractions({{0, 0, 0, 0},
                                       {37, 0, 0, 1},
                                       {74, 0, 1, 1},
                                       {111, 0, 1, 0},
                                       {148, 1, 1, 0},
                                       {185, 1, 0, 0},
                                       {222, 1, 0, 1},
                                       {255, 1, 1, 1}});
  }
  if (name == "Gradient Red") return namedColorMapFromFractions({{0, 0, 0, 0}, {255, 1, 0, 0}});
  if (name == "Gradient Blue") return namedColorMapFromFractions({{0, 0, 0, 0}, {255, 0, 0, 1}});
  if (name == "Gradient Green") return namedColorMapFromFractions({{0, 0, 0, 0}, {255, 0, 1, 0}});
  if (name == "Gradient Custom") {
    auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
    // Value 0 is black for every hue, so the map runs from black to the full colour. Hue 0 with
    // saturation 1 gives the same ends as "Gradient Red".
    function->AddHSVPoint(0, hue, saturation, 0);
    function->AddHSVPoint(255, hue, saturation, 1);
    return function;
  }
  return namedColorMapJet();
}

QStringList getColorMapNames() {
  // Each name must match one that makeNamedColorMap compares with, or choosing it would silently
  // show Jet. That function also accepts names not listed here, such as "Cube" and "HSV".
  return {"Jet",       "Viridis",      "Heat",           "Cool to Warm",  "Hot",           "Rastovue",
          "Grayscale", "Gradient Red", "Gradient Green", "Gradient Blue", "Gradient Custom"};
}

vtkSmartPointer<vtkColorTransferFunction> rescaleColorTransferFunction(vtkColorTransferFunction* source,
                                                                       const boost::numeric::interval<double>& from,
                                                                       const boost::numeric::interval<double>& to) {
  // Asked for the same colours by several tables of one image.
  vtkSmartPointer<vtkColorTransferFunction> function = vtkSmartPointer<RememberingColorTransferFunction>::New();
  // Values outside the target interval take the colour of its nearer end.
  function->ClampingOn();
  const double s0 = from.lower();
  const double s1 = from.upper();
  const double t0 = to.lower();
  const double step = (to.upper() - t0) / 255.0;
  double colour[3];
  // A target without width would put all 256 nodes on one position. Two nodes remain instead: for
  // [5, 5] the value 5 gets the source's colour at the lower bound, and the upper colour sits so
  // far off that values near 5 hardly move towards it.
  if (step == 0.0) {
    source->GetColor(s0, colour);
    function->AddRGBPoint(t0, colour[0], colour[1], colour[2]);
    source->GetColor(s1, colour);
    function->AddRGBPoint(t0 + 10000000000.0, colour[0], colour[1], colour[2]);
    return function;
  }
  std::array<double, 3 * 256> table{};
  // The table's nodes sit at t0 + i * step, as the points added one by one would; where two of them
  // round to one position (a tiny step far from zero) a later point replaces an earlier one, so
  // only a strictly increasing run is built at once.
  bool increasing = true;
  for (int i = 0; i < 256; ++i) {
    // From [0, 255] to [0, 510] the step is 2, so node 10 takes the source's colour at 10 and sits
    // at 20. GetColor writes the three channels straight into the table.
    source->GetColor(s0 + i * (s1 - s0) / 255.0, &table[3 * i]);
    // Written as a negated "greater" so that a NaN position also counts as not increasing.
    if (i > 0 && !(t0 + i * step > t0 + (i - 1) * step)) increasing = false;
  }
  if (increasing) {
    function->BuildFunctionFromTable(t0, to.upper(), 256, table.data());
    return function;
  }
  // For [1e16, 1e16 + 100] doubles lie 2 apart and the step is about 0.39: nodes 0 to 2 all round
  // to 1e16, where the colour of node 2 stays, and node 3 is the first to land on 1e16 + 2.
  for (int i = 0; i < 256; ++i) {
    function->AddRGBPoint(t0 + i * step, table[3 * i], table[3 * i + 1], table[3 * i + 2]);
  }
  return function;
}
