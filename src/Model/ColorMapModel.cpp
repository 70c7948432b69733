/*
 * Turns a named colour map with hue and saturation, or a list of manual colours, into VTK transfer
 * functions and preview pixmaps. The setters store the new state and then signal it; functions are
 * built on demand from the state of that moment. Up to four are kept together with the inputs they
 * were built from, so a changed setting needs no clearing of the cache: outdated entries just stop
 * matching. Highlighting works on a copy, and bookmarks hold the name, hue and saturation but not
 * the manual colours.
 */
#include "src/Model/ColorMapModel.h"

#include <QPainter>
#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "src/Model/BookmarkValue.h"
#include "src/Model/NamedColorMaps.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger colorMapModelLog("ColorMapModel");

// -0 is a bound of its own: the function's first node keeps its sign.
bool colorMapModelSameBound(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

// The const getters can fill and reorder this cache because they reach it through a pointer, whose
// target is not const.
struct ColorMapModel::BuiltFunctions {
  struct Built {
    vtkSmartPointer<vtkColorTransferFunction> function;
    QString name;
    double hue = 0;
    double saturation = 0;
    double lower = 0;
    double upper = 0;
    QList<QColor> manualColors;
  };
  // The most recent first.
  std::array<Built, 4> functions;
};

ColorMapModel::ColorMapModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), built_(std::make_unique<BuiltFunctions>()) {}

ColorMapModel::~ColorMapModel() = default;

void ColorMapModel::clear() {}

void ColorMapModel::setColorMap(const QString& name, double hue, double saturation) {
  // NaN never equals itself: it always counts as a change.
  const bool changed = name != colorMapName_ || hue != hue_ || saturation != saturation_;
  // All three values are stored before the signal goes out, so a receiver that asks for the
  // function at once gets one for the new map.
  colorMapName_ = name;
  hue_ = hue;
  saturation_ = saturation;
  if (!changed) return;
  colorMapModelLog.info() << "emit colorMapChanged( " << name.toStdString() << " )";
  Q_EMIT colorMapChanged(name);
  colorMapModelLog.info() << "done emit colorMapChanged";
}

void ColorMapModel::setManualColors(const QList<QColor>& colors) {
  if (colors == manualColors_) return;
  manualColors_ = colors;
  colorMapModelLog.info() << "emit manualColorsChanged( " << colors.size() << " )";
  Q_EMIT manualColorsChanged();
  colorMapModelLog.info() << "done emit manualColorsChanged";
}

vtkSmartPointer<vtkColorTransferFunction> ColorMapModel::getColorTransferFunction(const Interval& interval) const {
  // An image's colour bars and its item ask for the same function: built once, for the map as it
  // is now.
  auto& built = built_->functions;
  // Unused slots have a null function and are skipped. The manual colours count only for "Manual",
  // so editing them leaves the cached named maps usable. A NaN hue or saturation matches nothing,
  // and the function is then built anew at each call.
  const auto same = [&](const BuiltFunctions::Built& entry) {
    return entry.function && entry.name == colorMapName_ && entry.hue == hue_ && entry.saturation == saturation_ &&
           colorMapModelSameBound(entry.lower, interval.lower()) &&
           colorMapModelSameBound(entry.upper, interval.upper()) &&
           (colorMapName_ != "Manual" || entry.manualColors == manualColors_);
  };
  const auto found = std::find_if(built.begin(), built.end(), same);
  if (found != built.end()) {
    // Moves the hit to the front and keeps the order of the rest: a hit on C in A B C D gives C A
    // B D. The caller receives the cached object itself, so it must not modify it; the next caller
    // with the same inputs would get the modified function.
    std::rotate(built.begin(), found, found + 1);
    return built.front().function;
  }
  BuiltFunctions::Built fresh{buildColorTransferFunction(interval), colorMapName_,   hue_, saturation_,
                              interval.lower(),                     interval.upper(),
                              colorMapName_ == "Manual" ? manualColors_ : QList<QColor>()};
  // Brings the last entry, the one unused for longest, to the front, where the new one replaces
  // it: A B C D becomes D A B C and then the new entry, A, B, C.
  std::rotate(built.begin(), built.end() - 1, built.end());
  built.front() = std::move(fresh);
  return built.front().function;
}

vtkSmartPointer<vtkColorTransferFunction> ColorMapModel::buildColorTransferFunction(const Interval& interval) const {
  if (colorMapName_ != "Manual") {
    // Named maps are laid out over 0 to 255 and are carried over to the requested interval from
    // there.
    auto named = makeNamedColorMap(colorMapName_, hue_, saturation_);
    return rescaleColorTransferFunction(named, Interval(0, 255), interval);
  }
  // Manual colours belong to class indexes and ignore the interval. Each gets a flat stretch
  // around its index: class 2 has one colour from 1.69 to 2.31, and the gap up to 2.69 blends into
  // class 3.
  auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
  for (int i = 0; i < manualColors_.size(); ++i) {
    const QColor& colour = manualColors_[i];
    const double red = colour.red() / 255.0;
    const double green = colour.green() / 255.0;
    const double blue = colour.blue() / 255.0;
    function->AddRGBPoint(i - 0.31, red, green, blue);
    function->AddRGBPoint(i + 0.31, red, green, blue);
  }
  return function;
}

vtkSmartPointer<vtkColorTransferFunction> ColorMapModel::getHighlightedColorTransferFunction(
    const Interval& interval, const std::set<std::size_t>& highlighted, const QColor& highlight) const {
  // Its own copy: the plain function is shared.
  auto function = vtkSmartPointer<vtkColorTransferFunction>::New();
  function->DeepCopy(getColorTransferFunction(interval));
  for (const std::size_t index : highlighted) {
    const double k = static_cast<double>(index);
    double before[3];
    double after[3];
    // Both colours are sampled before any point is added, as new points would change what the
    // function returns. For class 2 the points at 1.69 and 2.31 are pinned and the segment from
    // 1.7 to 2.3 is painted. The segment removes the points inside its range, but the pins lie
    // just outside and keep the highlight from bleeding into the neighbouring classes.
    function->GetColor(k - 0.31, before);
    function->GetColor(k + 0.31, after);
    // Pin the neighbours' colours, then paint the class itself.
    function->AddRGBPoint(k - 0.31, before[0], before[1], before[2]);
    function->AddRGBPoint(k + 0.31, after[0], after[1], after[2]);
    function->AddRGBSegment(k - 0.3, highlight.red() / 255.0, highlight.green() / 255.0, highlight.blue() / 255.0,
                            k + 0.3, highlight.red() / 255.0, highlight.green() / 255.0, highlight.blue() / 255.0);
  }
  return function;
}

QPixmap ColorMapModel::createPixmap(int width, int height) const {
  QPixmap pixmap(width, height);
  // Columns left unpainted stay clear, not undefined.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (colorMapName_ != "Manual") {
    // The upper bound is the last column rather than the width, so the final column shows the end
    // of the map.
    auto function = getColorTransferFunction(Interval(0, width - 1));
    double colour[3];
    for (int x = 0; x < width; ++x) {
      function->GetColor(x, colour);
      painter.setPen(QColor(static_cast<int>(colour[0] * 255), static_cast<int>(colour[1] * 255),
                            static_cast<int>(colour[2] * 255), 255));
      painter.drawLine(x, 0, x, height);
    }
    return pixmap;
  }
  const int count = manualColors_.size();
  // Without manual colours the pixmap stays transparent, and the division below is never made by
  // zero.
  if (count == 0) return pixmap;
  // With 10 columns and 3 colours each gets 3 columns, and the limit below gives the leftover
  // column 9 to the last colour. With 2 columns and 5 colours this is 0, and the columns show
  // colours 0 and 2.
  const int columns = width / count;
  for (int x = 0; x < width; ++x) {
    // Fewer columns than colours: spread the colours over the columns.
    const int index = columns >= 1 ? std::min(x / columns, count - 1) : x * count / width;
    painter.setPen(manualColors_[index]);
    painter.drawLine(x, 0, x, height);
  }
  return pixmap;
}

void ColorMapModel::saveState(tavri::ms::MetaInformation& state) {
  // Entering and leaving must stay paired, or the keys of whatever is saved next would land in
  // this model's group.
  state.enterGroup(getName());
  state.setValue("ColorMap", colorMapName_.toStdString());
  // Six significant digits are kept: 0.1234567 comes back as 0.123457, which setColorMap() treats
  // as a change.
  state.setValue("Hue", toBookmarkText(hue_));
  state.setValue("Saturation", toBookmarkText(saturation_));
  state.leaveGroup();
}

void ColorMapModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(getName());
  const QString name = QString::fromStdString(state.getValue("ColorMap"));
  const double hue = bookmarkTextToDouble(state.getValue("Hue"));
  const double saturation = bookmarkTextToDouble(state.getValue("Saturation"));
  // One call for all three values, so restoring emits at most one signal and no receiver sees the
  // new name with the old hue.
  setColorMap(name, hue, saturation);
  state.leaveGroup();
}
