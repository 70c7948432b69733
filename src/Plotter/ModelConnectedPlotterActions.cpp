/*
 * Handles the m/z selection, the view's bookmarks and its screenshots. Edits from the field, the
 * model and the interval actions all go into the plotter's selection; onMouseSelectionChanged then
 * normalises it, writes it back under selectionGuard_, refreshes the field and the actions and,
 * with Shift or Caps Lock, passes it to an m/z image. Saving and restoring a bookmark use the same
 * group and keys, so a change to one side must be made on the other too.
 */
#include "src/Plotter/ModelConnectedPlotter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <boost/numeric/interval.hpp>

#include <cmath>
#include <exception>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/FileDialogs.h"
#include "Common/SaveImageDialog.h"
#include "Common/isCapsLockOn.h"
#include "Common/prompts/Prompts.h"
#include "Plotter/Plotter.h"
#include "Plotter/SelectionItem.h"
#include "src/Model/BookmarkValue.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "Storage/SaveDialog/saveMzIntervals.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_ModelConnectedPlotter.h"

namespace {

// Six decimals with a point, whatever the process locale: 400 gives "400.000000".
std::string modelConnectedPlotterFixedText(double value) {
  std::ostringstream text;
  // The comma separates the two numbers of a stored range, so a locale that writes a decimal comma
  // would make the text unreadable for modelConnectedPlotterReadRange.
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

// The two numbers of a stored range such as "400.000000,900.000000"; none when there are fewer
// than two parts. A part that is no number reads as 0.
std::optional<std::pair<float, float>> modelConnectedPlotterReadRange(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string second = text.substr(comma + 1);
  // Without a second comma find gives npos and substr keeps the whole rest. With one, the later
  // parts are dropped: "1,2,3" reads as 1 and 2.
  return std::make_pair(static_cast<float>(bookmarkTextToDouble(text.substr(0, comma))),
                        static_cast<float>(bookmarkTextToDouble(second.substr(0, second.find(',')))));
}

// Clears the selection guard however the write-back ends.
struct ModelConnectedPlotterGuard {
  // The destructor sets the flag to false and not to its former value, so guards on one flag must
  // not be nested. onMouseSelectionChanged ensures this by returning early while the flag is set.
  explicit ModelConnectedPlotterGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ModelConnectedPlotterGuard() { flag_ = false; }
  // A copy would clear the flag as soon as it died, while the first guard was still in use.
  ModelConnectedPlotterGuard(const ModelConnectedPlotterGuard&) = delete;
  ModelConnectedPlotterGuard& operator=(const ModelConnectedPlotterGuard&) = delete;
  bool& flag_;
};

}  // namespace

// --- m/z interval actions ------------------------------------------------------------------

void ModelConnectedPlotter::showNoSlotBox(QWidget* parent, bool critical) {
  const QString title = tr("Cannot display MzImage for this Range");
  const QString text = tr("There is no slot selected to display this MzImage, please create or select a slot from "
                          "the legend and try again");
  // A selection made with Shift or Caps Lock reports the missing slot as critical, the tool bar
  // action as plain information.
  if (critical) {
    prompts().critical(parent, title, text, QMessageBox::Ok);
  } else {
    prompts().information(parent, title, text, QMessageBox::Ok);
  }
}

void ModelConnectedPlotter::onMouseSelectionChanged() {
  // Writing the selection back below changes it again and would call this slot once more. The flag
  // is static, so it holds for all views of this class at once.
  if (selectionGuard_) return;
  SelectionItem* selection = ui_->plotter->getSelection();
  // Counted before normalising, which may change the list, so the field reflects what was
  // selected.
  const bool several = selection->getIntervals().size() >= 2;
  tavri::ms::MzRange::Range n = selection->getIntervals();
  if (model_ != nullptr) tavri::ms::normalizeIntervals(n, model_->getIntervalWidth(), false);
  {
    // The inner block ends the guard right after the write-back, so later changes of the selection
    // are handled again.
    ModelConnectedPlotterGuard guard(selectionGuard_);
    selection->setIntervals(n);
  }
  // The field shows the selection as it is used: one narrower than the project's width, widened.
  centroidAndWidthWidget_->setInterval(selection->getRange());
  // Must follow setInterval, which would otherwise replace the multi-selection display with the
  // overall range.
  if (several) centroidAndWidthWidget_->displayMultiSelection();

  const bool enabled = !n.empty() && model_ != nullptr && model_->getStorage() != nullptr;
  for (QAction* action : {ui_->actionSave_selection_as_m_z_intervals,
                          ui_->actionCreate_single_m_z_image_from_the_selection, ui_->actionZoom_to_selection}) {
    action->setEnabled(enabled);
  }

  const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
  // Without Shift or Caps Lock the selection stays a selection; only with one of them does it also
  // become the range of an m/z image.
  if (n.empty() || model_ == nullptr || !(modifiers.testFlag(Qt::ShiftModifier) || isCapsLockOn())) return;
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  MzImageModel* target = images.getCurrentModel();
  // Alt asks for a new image slot instead of the current one. Whichever way the target was found,
  // null leads to the message box.
  if (modifiers.testFlag(Qt::AltModifier)) target = images.add();
  if (target != nullptr) {
    target->setMzRange(n);
  } else {
    showNoSlotBox(nullptr, true);
  }
}

void ModelConnectedPlotter::onCentroidandWidthValueEdited() {
  // A width typed before the m/z selects nothing (not an interval at m/z 0).
  if (!centroidAndWidthWidget_->hasValue()) {
    ui_->plotter->getSelection()->setIntervals({});
    return;
  }
  // The typed interval goes in as it is; onMouseSelectionChanged widens it where needed and writes
  // the result back to the field.
  ui_->plotter->getSelection()->setIntervals({centroidAndWidthWidget_->getInterval()});
  // Locked axes keep the visible area, even when the new interval lies outside it.
  if (!ui_->actionLock_Axes->isChecked()) ui_->plotter->fitToItems();
}

void ModelConnectedPlotter::onModelSelectedRangeChanged(tavri::ms::MzRange::Range range) {
  // The range is passed by value, so normalising changes only this copy. Without a model there is
  // no interval width and the range is taken unchanged.
  if (model_ != nullptr) tavri::ms::normalizeIntervals(range, model_->getIntervalWidth(), true);
  ui_->plotter->getSelection()->setIntervals(range);
}

void ModelConnectedPlotter::on_actionZoom_to_selection_triggered() {
  const SelectionItem* selection = ui_->plotter->getSelection();
  // An empty selection has no range to zoom to.
  if (selection->isEmpty()) return;
  // Starting from the visible area keeps the y range; only left and right are replaced. Several
  // intervals are shown together: 400 to 401 and 500 to 502 give a view from 400 to 502.
  DataRect v = ui_->plotter->getVisualDataRect();
  const auto hull = selection->getRange();
  v.setLeft(static_cast<float>(hull.lower()));
  v.setRight(static_cast<float>(hull.upper()));
  ui_->plotter->setVisualDataRect(v);
}

void ModelConnectedPlotter::on_actionCreate_single_m_z_image_from_the_selection_triggered() {
  MzImageModel* current =
      model_ == nullptr ? nullptr : model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  // A missing model and a missing current slot end in the same message.
  if (current != nullptr) {
    current->setMzRange(ui_->plotter->getSelection()->getIntervals());
  } else {
    showNoSlotBox(this, false);
  }
}

void ModelConnectedPlotter::on_actionAdd_m_z_intervals_to_selection_triggered() {
  if (model_ == nullptr) return;
  ui_->plotter->getSelection()->addIntervals(model_->getMzRangeModel().getRanges());
  if (!ui_->actionLock_Axes->isChecked()) ui_->plotter->fitToItems();
}

void ModelConnectedPlotter::on_actionRemove_m_z_intervals_from_selection_triggered() {
  if (model_ != nullptr) ui_->plotter->getSelection()->removeOverlapping(model_->getMzRangeModel().getRanges());
}

void ModelConnectedPlotter::on_actionReduce_selection_to_m_z_intervals_triggered() {
  if (model_ != nullptr) ui_->plotter->getSelection()->intersectWith(model_->getMzRangeModel().getRanges());
}

void ModelConnectedPlotter::on_actionSelect_next_m_z_interval_triggered() { selectNeighbourInterval(true); }

void ModelConnectedPlotter::on_actionSelect_previous_m_z_interval_triggered() { selectNeighbourInterval(false); }

// Moves the selection to the next or previous interval of the model's m/z range. With 100-101,
// 200-201 and 300-301 and the second selected, next finds the start 300 at a distance of 99 from
// 201. Another next finds nothing beyond 301 and wraps to 100-101.
void ModelConnectedPlotter::selectNeighbourInterval(bool next) {
  if (model_ == nullptr) return;
  // A local copy, so the pointer to the winner stays valid while the selection changes.
  const auto r = model_->getMzRangeModel().getRanges();
  if (r.empty()) return;
  SelectionItem* selection = ui_->plotter->getSelection();
  // With nothing selected there is no edge to measure from, so the first or last interval in list
  // order is taken.
  if (selection->isEmpty()) {
    selection->addInterval(next ? r.front() : r.back());
    return;
  }
  const auto hull = selection->getRange();
  // Next looks at the starts right of the selection, previous at the ends left of it; the
  // first of equally near ones wins.
  const auto edge = [next](const SelectionItem::Interval& i) { return next ? i.lower() : i.upper(); };
  // The strict comparison leaves out intervals that overlap or touch the selection, so the
  // selected one is not found again.
  const auto beyond = [&](const SelectionItem::Interval& i) {
    return next ? i.lower() > hull.upper() : i.upper() < hull.lower();
  };
  const double from = next ? hull.upper() : hull.lower();
  const SelectionItem::Interval* winner = nullptr;
  double best = 1e300;
  for (const auto& interval : r) {
    // The strict less-than keeps the first of several equally near intervals.
    if (beyond(interval) && std::abs(edge(interval) - from) < best) {
      best = std::abs(edge(interval) - from);
      winner = &interval;
    }
  }
  // Past the last interval the search wraps to the leftmost start or the rightmost end.
  if (winner == nullptr) {
    winner = &r.front();
    for (const auto& interval : r) {
      if (next ? edge(interval) < edge(*winner) : edge(interval) > edge(*winner)) winner = &interval;
    }
  }
  const SelectionItem::Interval chosen = *winner;
  // Cleared first because addInterval adds to what is selected, and the neighbour is to replace
  // it.
  selection->clear();
  selection->addInterval(chosen);
  if (!ui_->actionLock_Axes->isChecked()) centreOnSelection();
}

void ModelConnectedPlotter::on_actionSave_selection_as_m_z_intervals_triggered() {
  const auto storage = model_ == nullptr ? nullptr : model_->getStorage();
  // Without an open project there is nowhere to save to, so no dialog appears.
  if (!storage) return;
  // The runner is passed along so that a test can answer the naming dialog.
  saveMzIntervals(this, storage, model_->getSpectraGroupModel().getSpectraGroup(),
                  ui_->plotter->getSelection()->getIntervals(), saveDialogRunner_);
}

// --- bookmark and pictures -----------------------------------------------------------------

void ModelConnectedPlotter::saveToBookmark(tavri::ms::BookmarkPtr bookmark) {
  if (!bookmark) return;
  // The info record, not the object's own meta values: those do not belong among the view states.
  tavri::ms::MetaInformation info = bookmark->getInfo();
  // The view states are kept in a group of their own; restoreBookmark must enter the same one to
  // find them.
  info.enterGroup("Canvas");
  const DataRect v = ui_->plotter->getVisualDataRect();
  info.setValue("xVisibleRange", modelConnectedPlotterFixedText(v.left()) + "," + modelConnectedPlotterFixedText(v.right()));
  // Top comes before bottom, and restoreBookmark reads the pair back in that order.
  info.setValue("yVisibleRange", modelConnectedPlotterFixedText(v.top()) + "," + modelConnectedPlotterFixedText(v.bottom()));
  const auto flag = [](const QAction* action) { return std::string(action->isChecked() ? "true" : "false"); };
  info.setValue("CompareMode", flag(ui_->actionCompareSpectra));
  info.setValue("GelView", flag(ui_->actionToggle_gel_view));
  info.setValue("Indicator", flag(ui_->actionShowValueIndicator));
  info.setValue("MeanSpectra", flag(ui_->actionShow_mean_spectra));
  info.setValue("Variances", flag(ui_->actionShow_standard_deviation));
  info.setValue("Skylines", flag(ui_->actionShow_skyline_spectra));
  info.setValue("AutozoomY", flag(ui_->actionAuto_zoom_y_axis));
  // info is a copy, so nothing reaches the bookmark before this call.
  bookmark->setInfo(info);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The picture is encoded as PNG in memory, at the size of the whole view and not of the plotter
  // alone.
  ui_->plotter->renderImage(width(), height()).save(&buffer, "PNG");
  bookmark->addImage(tavri::ms::ImageRecord{std::vector<char>(bytes.begin(), bytes.end()), "PNG"});
}

void ModelConnectedPlotter::restoreBookmark(tavri::ms::BookmarkPtr bookmark) {
  if (!bookmark) return;
  tavri::ms::MetaInformation info = bookmark->getInfo();
  info.enterGroup("Canvas");
  // Starts from the present view, so an axis whose stored range cannot be read keeps its limits.
  DataRect v = ui_->plotter->getVisualDataRect();
  if (const auto x = modelConnectedPlotterReadRange(info.getValue("xVisibleRange"))) {
    v.setLeft(x->first);
    v.setRight(x->second);
  }
  if (const auto y = modelConnectedPlotterReadRange(info.getValue("yVisibleRange"))) {
    v.setTop(y->first);
    v.setBottom(y->second);
  }
  ui_->plotter->setVisualDataRect(v);
  const std::pair<const char*, QAction*> keys[] = {
      {"CompareMode", ui_->actionCompareSpectra},        {"GelView", ui_->actionToggle_gel_view},
      {"Indicator", ui_->actionShowValueIndicator},      {"MeanSpectra", ui_->actionShow_mean_spectra},
      {"Variances", ui_->actionShow_standard_deviation}, {"Skylines", ui_->actionShow_skyline_spectra},
      {"AutozoomY", ui_->actionAuto_zoom_y_axis}};
  // Any value other than "true" unchecks the action. Setting a new state runs the action's slot,
  // so comparison and automatic y zoom still exclude each other here.
  for (const auto& [key, action] : keys) action->setChecked(info.getValue(key) == "true");
  // The restored view shows its current ion image: the selection and the m/z field name its
  // intervals, as when the user made it, rather than "None".
  if (model_ == nullptr) return;
  const MzImageModel* current = model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  // An image without a range leaves the selection as it is.
  if (current != nullptr && !current->getMzRange().empty()) {
    ui_->plotter->getSelection()->setIntervals(current->getMzRange());
  }
}

void ModelConnectedPlotter::on_actionSave_Screenshot_triggered() {
  SaveImageDialog resolution(this);
  // The dialog offers the view's present size as a starting value; the size used is read back
  // after it has been accepted.
  resolution.setResolution(width(), height());
  if (prompts().exec(resolution) != QDialog::Accepted) return;
  const QString file = getSaveFileNameWithLastDir(
      this, tr("Select File Name"), QString(), QString(),
      tr("PNG File (*.png);;JPEG File (*.jpg);;TIFF File (*.tiff);;SVG File (*.svg)"));
  // The file name is empty when the user cancels, which is no failure and brings no warning.
  if (file.isEmpty()) return;
  const int w = resolution.getWidth();
  const int h = resolution.getHeight();
  // "plot.SVG" is an SVG too: no raster format of that name exists.
  const bool saved = file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
                         ? ui_->plotter->saveSvg(file, w, h)
                         : ui_->plotter->renderImage(w, h).save(file);
  if (!saved) {
    prompts().warning(this, tr("Warning"), tr("Unable to save screenshot:\r\n%0").arg(file), QMessageBox::Ok);
  }
}

void ModelConnectedPlotter::on_actionCopy_screenshot_to_clipboard_triggered() {
  // Takes the plotter's own size, so the picture has the proportions seen on screen without the
  // tool bar.
  QGuiApplication::clipboard()->setImage(ui_->plotter->renderImage(ui_->plotter->width(), ui_->plotter->height()));
}
