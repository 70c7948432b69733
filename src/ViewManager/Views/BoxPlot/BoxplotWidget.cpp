/*
 * Draws the entries of the box plot model as rows of boxes in a graphics scene, exports the view
 * as a picture or bookmark, and makes regions without the selected spots. `redraw` rebuilds the
 * whole scene from the model and `resetZoom` then lays out the rows and fits the view, so the two
 * are called in this order. The scene owns the rows; `rows_` and `rowLabels_` run parallel and are
 * emptied together with the scene in `clear`. While the tab is hidden, model changes leave the
 * scene empty and set a pending flag, which `showEvent` works off.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSvgGenerator>

#include <algorithm>
#include <set>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/SaveImageDialog.h"
#include "Common/prompts/Prompts.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxRow.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"
#include "ui_BoxplotWidget.h"

namespace {

const tavri::utils::Logger boxplotWidgetLog("BoxplotWidget");

const char* const kBoxplotWidgetGroup = "BoxplotWidget";

}  // namespace

BoxplotWidget::BoxplotWidget(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::BoxplotWidget>()) {
  ui_->setupUi(this);
  scene_ = new QGraphicsScene(ui_->graphView);
  // Tens of thousands of particles come and go with every redraw: a spatial index would cost
  // more to keep than the few searches (rubber band, tool tip) it would save.
  scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
  ui_->graphView->setScene(scene_);
  ui_->graphView->setPlot(this);
  connect(scene_, &QGraphicsScene::selectionChanged, this, &BoxplotWidget::onSceneSelectionChanged);
  connect(ui_->actionResetZoom, &QAction::triggered, this, &BoxplotWidget::resetZoom);
  connect(ui_->actionSaveScreenshot, &QAction::triggered, this, &BoxplotWidget::takeScreenshot);
  connect(ui_->actionCopyToClipboard, &QAction::triggered, this, &BoxplotWidget::copyPlotToClipboard);
  connect(ui_->actionSwapAxes, &QAction::triggered, this, &BoxplotWidget::swapAxes);
  connect(ui_->actionRemoveSpots, &QAction::triggered, this, &BoxplotWidget::removeSpots);
  connect(ui_->graphView, &BoxplotGraphView::viewportResized, this, &BoxplotWidget::onViewportResized);
}

BoxplotWidget::~BoxplotWidget() {
  // Clearing a scene with selected items sends `selectionChanged`; cut off first, it cannot reach
  // the slot while the widget is being taken down.
  disconnect(scene_, &QGraphicsScene::selectionChanged, this, &BoxplotWidget::onSceneSelectionChanged);
  clear();
}

void BoxplotWidget::setModel(TavriLabModel* model, BoxplotModel* boxplotModel) {
  model_ = model;
  boxplotModel_ = boxplotModel;
  connect(boxplotModel, &BoxplotModel::changed, this, &BoxplotWidget::onModelChanged);
  connect(boxplotModel, &BoxplotModel::entriesAboutToBeDeleted, this, &BoxplotWidget::onEntriesAboutToBeDeleted);
  connect(model, &TavriLabModel::quantilesChanged, boxplotModel, &BoxplotModel::setQuantiles);
  connect(model, &TavriLabModel::intervalWidthChanged, this, &BoxplotWidget::onModelChanged);
  connect(model, &TavriLabModel::plotterFontSizeChanged, ui_->graphView, &BoxplotGraphView::setFontSize);
  connect(model, &TavriLabModel::plotterLineWidthChanged, ui_->graphView, &BoxplotGraphView::setLineWidth);
  // The boxes take the line width when they are built.
  connect(model, &TavriLabModel::plotterLineWidthChanged, this, &BoxplotWidget::onModelChanged);
  // The whiskers follow the program's quantiles from the start, not from their first change.
  const auto [lower, upper] = model->getQuantiles();
  boxplotModel->setQuantiles(lower, upper);
}

bool BoxplotWidget::isImagesInRow() const { return !ui_->actionSwapAxes->isChecked(); }

QStringList BoxplotWidget::getColumnLabels(std::size_t row) const {
  QStringList labels;
  if (row >= rows_.size()) return labels;
  const bool imagesInRow = isImagesInRow();
  // Read from the boxes of this row and not once for the plot, since `redraw` leaves out entries
  // without statistics and rows may thus have different columns.
  for (const Box* box : rows_[row]->getBoxes()) {
    labels << (imagesInRow ? box->getEntry()->getRegionName() : box->getEntry()->getMzLabel());
  }
  return labels;
}

BoxplotGraphView* BoxplotWidget::getView() const { return ui_->graphView; }

QRect BoxplotWidget::getPictureArea() const {
  return ui_->graphView->viewport()->rect().adjusted(-100, 0, 50, 50);
}

void BoxplotWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A waiting restore covers a waiting redraw, because `restoreBookmark` redraws in each of its
  // branches; both flags are therefore dropped. The flag, not the pointer, tells whether a restore
  // waits: `pendingBookmark_` keeps its old value afterwards.
  if (restorePending_) {
    restorePending_ = false;
    redrawPending_ = false;
    const tavri::ms::MetaInformation pending = *pendingBookmark_;
    restoreBookmark(pending, true);
  } else if (redrawPending_) {
    redrawPending_ = false;
    redraw();
    resetZoom();
  }
}

void BoxplotWidget::onSceneSelectionChanged() {
  const QList<QGraphicsItem*> selected = scene_->selectedItems();
  ui_->actionRemoveSpots->setEnabled(!selected.isEmpty());
  if (!model_) return;
  // Qt returns the selected items in no particular order, so of several particles in a rubber band
  // any one may become the active spot. Without a particle in the selection the active spot stays
  // as it was.
  for (QGraphicsItem* item : selected) {
    if (const auto* particle = dynamic_cast<const CloudParticle*>(item)) {
      model_->setActiveSpot(particle->getSpot());
      return;
    }
  }
}

void BoxplotWidget::onModelChanged() {
  if (!isVisible()) {
    // Drawn once when the tab is shown; meanwhile no box keeps a record the model may delete.
    redrawPending_ = true;
    clear();
    return;
  }
  redraw();
  resetZoom();
}

void BoxplotWidget::onEntriesAboutToBeDeleted() {
  // A visible plot stays empty until the model sends `changed`: the doomed entries are still in
  // the model now, and a redraw here would build boxes on them.
  clear();
  // The model's `changed` may come only at the end of a bulk removal; a hidden tab draws then.
  if (!isVisible()) redrawPending_ = true;
}

void BoxplotWidget::onViewportResized() {
  // The view's transform holds the scale but not the scroll position: after a zoom it differs and
  // the resize leaves the view alone, after mere scrolling it is equal and the plot is fitted
  // again.
  if (fitted_ && !rows_.empty() && ui_->graphView->transform() == fittedTransform_) resetZoom();
}

void BoxplotWidget::clear() {
  fitted_ = false;
  // Deletes the rows, which the scene owns, so the pointers in `rows_` must go in the same call.
  // The labels go too, as they are matched to the rows by position.
  scene_->clear();
  rows_.clear();
  rowLabels_.clear();
}

void BoxplotWidget::redraw() {
  clear();
  std::vector<BoxplotEntry*> entries;
  if (boxplotModel_) {
    for (BoxplotEntry* entry : boxplotModel_->getEntries()) {
      // An entry whose `computeStatistics` returns false gets no box. If that leaves none, the
      // hint takes the place of the plot, `rows_` stays empty, and the `resetZoom` that callers
      // make next returns at once.
      if (entry->computeStatistics()) entries.push_back(entry);
    }
  }
  if (entries.empty()) {
    ui_->toolBar->setEnabled(false);
    ui_->hintLabel->setText(tr("To see an intensity box plot, load an m/z image and a Region."));
    ui_->stackedWidget->setCurrentWidget(ui_->hintLabel);
    boxplotWidgetLog.info() << "Nothing to draw";
    return;
  }
  ui_->toolBar->setEnabled(true);
  ui_->stackedWidget->setCurrentWidget(ui_->graphView);
  const bool imagesInRow = isImagesInRow();
  // The first number picks the row, the second the place in it. The entry of image 2 and region 0
  // gets (2, 0) with images in rows and (0, 2) with swapped axes.
  const auto key = [imagesInRow](const BoxplotEntry* entry) {
    return imagesInRow ? std::make_pair(entry->getMzImageIndex(), entry->getRegionIndex())
                       : std::make_pair(entry->getRegionIndex(), entry->getMzImageIndex());
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&key](const BoxplotEntry* a, const BoxplotEntry* b) { return key(a) < key(b); });
  const int lineWidth = model_ ? model_->getPlotterLineWidth() : 0;
  // After the sort the entries of one row are neighbours, so each pass cuts off one run of equal
  // first numbers: keys (0, 0), (0, 2), (1, 0) give a row of two boxes and a row of one. `first`
  // may move on only after the label is read from it.
  for (auto first = entries.begin(); first != entries.end();) {
    const auto last = std::find_if(first, entries.end(),
                                   [&](const BoxplotEntry* entry) { return key(entry).first != key(*first).first; });
    auto* row = new BoxRow(std::vector<BoxplotEntry*>(first, last), lineWidth, nullptr);
    scene_->addItem(row);
    rows_.push_back(row);
    rowLabels_ << (imagesInRow ? (*first)->getMzLabel() : (*first)->getRegionName());
    first = last;
  }
  boxplotWidgetLog.info() << "Drawn " << entries.size() << " boxes in " << rows_.size() << " rows";
}

void BoxplotWidget::resetZoom() {
  if (rows_.empty()) return;
  // Every row gets the first row's size, one below the other a quarter of a row apart; each
  // keeps its own intensity scale, which the view labels.
  QRectF target = rows_.front()->boundingRect();
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    // With a first row at y = 0 and 100 high, the next ones start at 125 and 250. `boundingRect`
    // is in the row's own coordinates and `setTransform` replaces the old transform, so a repeated
    // call gives the same layout instead of adding up.
    target.moveTop(target.y() + 1.25 * target.height());
    const QRectF own = rows_[i]->boundingRect();
    const QPolygonF from({own.topLeft(), own.topRight(), own.bottomRight(), own.bottomLeft()});
    const QPolygonF to({target.topLeft(), target.topRight(), target.bottomRight(), target.bottomLeft()});
    QTransform transform;
    if (QTransform::quadToQuad(from, to, transform)) rows_[i]->setTransform(transform);
  }
  QRectF bounds = scene_->itemsBoundingRect();
  bounds.adjust(-0.05 * bounds.width(), -0.05 * bounds.height(), 0.05 * bounds.width(), 0.05 * bounds.height());
  scene_->setSceneRect(bounds);
  ui_->graphView->centerOn(bounds.center());
  ui_->graphView->fitInView(bounds, Qt::KeepAspectRatio);
  fitted_ = true;
  fittedTransform_ = ui_->graphView->transform();
}

void BoxplotWidget::swapAxes() {
  // The action has already switched its check mark when `triggered` arrives, so `isImagesInRow`
  // gives the new layout here.
  redraw();
  resetZoom();
}

QImage BoxplotWidget::renderPicture(int width, int height) const {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // An area of 950 × 650 rendered at 1900 × 1900 is scaled by 2, the smaller of the two ratios,
  // fills 1900 × 1300 and leaves the rest white.
  ui_->graphView->render(&painter, QRectF(0, 0, width, height), getPictureArea(), Qt::KeepAspectRatio);
  return image;
}

void BoxplotWidget::copyPlotToClipboard() {
  if (rows_.empty()) return;
  const QRect area = getPictureArea();
  QApplication::clipboard()->setImage(renderPicture(area.width(), area.height()));
}

void BoxplotWidget::takeScreenshot() {
  if (rows_.empty()) return;
  const QRect area = getPictureArea();
  SaveImageDialog sizeDialog(this);
  sizeDialog.setResolution(area.width(), area.height());
  if (prompts().exec(sizeDialog) != QDialog::Accepted) return;
  const int width = sizeDialog.getWidth();
  const int height = sizeDialog.getHeight();
  const QString fileName =
      getSaveFileNameWithLastDir(this, tr("Select File Name"), QString(), QString(),
                                 tr("PNG File (*.png);;JPEG File(*.jpg);;TIFF File (*.tiff);;SVG File (*.svg)"));
  if (fileName.isEmpty()) return;
  bool written = false;
  if (fileName.endsWith(".svg")) {
    QSvgGenerator generator;
    generator.setFileName(fileName);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(tr("Produced by %0 Version %1")
                           .replace("%0", QCoreApplication::applicationName())
                           .replace("%1", QCoreApplication::applicationVersion()));
    generator.setDescription(QString());
    QPainter painter;
    if (painter.begin(&generator)) {
      ui_->graphView->render(&painter, QRectF(0, 0, width, height), area, Qt::KeepAspectRatio);
      written = painter.end();
    }
  } else {
    written = renderPicture(width, height).save(fileName);
  }
  if (!written) {
    boxplotWidgetLog.warning() << "Unable to save screenshot " << fileName.toStdString();
    prompts().warning(this, tr("Warning"), tr("Unable to save screenshot:\r\n%0").replace("%0", fileName));
  }
}

void BoxplotWidget::removeSpots() {
  if (!model_ || !model_->getStorage()) return;
  std::vector<std::uint64_t> selected;
  for (QGraphicsItem* item : scene_->selectedItems()) {
    if (const auto* particle = dynamic_cast<const CloudParticle*>(item)) selected.push_back(particle->getSpot());
  }
  const tavri::ms::SpotList selectedSpots(selected);
  SaveStorageObjectDialog dialog(model_->getStorage()->getRootRegion(), this);
  dialog.setWindowTitle(tr("Create Region Without Selected Spectra"));
  dialog.setInfoText(tr("Enter a name for the new Region"));
  dialog.setNamePlaceholderText(tr("Enter a name"));
  // Offered as parent: the regions that hold at least one selected spot.
  dialog.setRegionFilter([selectedSpots](const tavri::ms::StorageObjectPtr& object) {
    // True marks the objects not to offer: what is no region, and regions sharing no spot with the
    // selection, where the new region would only repeat its parent.
    const auto region = std::dynamic_pointer_cast<tavri::ms::Region>(object);
    return !region || region->getSpots().intersection(selectedSpots).empty();
  });
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  const auto parent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
  if (!parent) return;
  // For a parent with spots 1 to 4 and a selection of 2 and 9 this leaves 1, 3 and 4; selected
  // spots outside the parent have no effect. A parent wholly selected leaves none, and no region
  // is made.
  const tavri::ms::SpotList spots = parent->getSpots().without(selectedSpots);
  if (spots.empty()) {
    prompts().warning(this, tr("Empty Region"),
                      tr("The marked region is empty. A valid region must contain at least 1 spectrum."));
    return;
  }
  const auto region = parent->createSubRegion(dialog.getName().toStdString(), spots);
  region->setColor(dialog.getColor().name().toStdString());
}

void BoxplotWidget::saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  info.enterGroup(kBoxplotWidgetGroup);
  info.setValue("imagesInRow_", isImagesInRow() ? "true" : "false");
  // One number is enough because restoring sets both scales from it. Six significant digits are
  // kept: 0.123456789 is written as 0.123457.
  info.setValue("zoom", QString::number(ui_->graphView->transform().m11(), 'g', 6).toStdString());
  info.setValue("h-scroll", std::to_string(ui_->graphView->horizontalScrollBar()->value()));
  info.setValue("v-scroll", std::to_string(ui_->graphView->verticalScrollBar()->value()));
  if (!rows_.empty()) {
    const QRect area = getPictureArea();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    renderPicture(area.width(), area.height()).save(&buffer, "PNG");
    bookmark.addImage(tavri::ms::ImageRecord{std::vector<char>(bytes.begin(), bytes.end()), "png"});
  }
  info.leaveGroup();
}

void BoxplotWidget::restoreBookmark(const tavri::ms::MetaInformation& info, bool force) {
  if (!force && !isVisible()) {
    pendingBookmark_ = std::make_unique<tavri::ms::MetaInformation>(info);
    restorePending_ = true;
    return;
  }
  tavri::ms::MetaInformation state = info;
  state.enterGroup(kBoxplotWidgetGroup);
  // Plot first, then zoom, then scroll bars: `resetZoom` would overwrite a zoom set earlier, and
  // the range of the scroll bars depends on the zoom and cuts off values beyond it.
  const std::string imagesInRow = state.getValue("imagesInRow_");
  if (imagesInRow.empty()) {
    boxplotWidgetLog.warning() << "Cannot restore imagesInRow_ parameter from Bookmark";
    redraw();
    resetZoom();
  } else if ((imagesInRow != "false") != isImagesInRow()) {
    // `trigger` flips the check mark and sends `triggered`, which runs `swapAxes` and so redraws
    // and fits; `setChecked` would send no `triggered` and leave the old plot standing.
    ui_->actionSwapAxes->trigger();
  } else {
    redraw();
    resetZoom();
  }
  bool ok = false;
  const double zoom = QString::fromStdString(state.getValue("zoom")).toDouble(&ok);
  if (ok) {
    const QTransform t = ui_->graphView->transform();
    // Sets both scales and keeps the rest of the transform. If the result differs from the fitted
    // transform, later resizes leave the restored zoom alone.
    ui_->graphView->setTransform(QTransform(zoom, t.m12(), t.m13(), t.m21(), zoom, t.m23(), t.m31(), t.m32(), t.m33()));
  } else {
    boxplotWidgetLog.warning() << "Cannot restore zoom parameter from Bookmark";
  }
  const int horizontal = QString::fromStdString(state.getValue("h-scroll")).toInt(&ok, 10);
  if (ok) {
    ui_->graphView->horizontalScrollBar()->setValue(horizontal);
  } else {
    boxplotWidgetLog.warning() << "Cannot restore h-scroll parameter from Bookmark";
  }
  const int vertical = QString::fromStdString(state.getValue("v-scroll")).toInt(&ok, 10);
  if (ok) {
    ui_->graphView->verticalScrollBar()->setValue(vertical);
  } else {
    boxplotWidgetLog.warning() << "Cannot restore v-scroll parameter from Bookmark";
  }
  state.leaveGroup();
}
