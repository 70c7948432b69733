/*
 * Arranges the items of an import in one scene and reports which one is selected. rows_ holds the
 * items in display order and keeps them alive, itemsById_ finds them by source, and both must
 * change together. Calls that concern one source look its item up and hand the work to it; tiling
 * and mirroring set the item's transform, which the item itself stores in the importer. A
 * selection made in the scene comes back through onSelectionChanged as sourceClicked.
 */
#include "Importer/SequenceView.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "Common/ZoomableGraphicsView.h"
#include "Importer/SequenceItem.h"
#include "ui_SequenceView.h"

namespace {

constexpr double sequenceViewZoomStep = 1.15;
// The overview image is rendered at this multiple of the view's scale.
constexpr double sequenceViewImageScale = 4.0;

QRectF sequenceViewShapeRect(const SequenceItem& item) {
  return item.mapToScene(item.shape().boundingRect()).boundingRect();
}

}  // namespace

SequenceView::SequenceView(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::SequenceView>()) {
  qRegisterMetaType<tavri::ms::importer::SourceId>();
  // The form checks Tile and Crop before it connects the slots: nothing tiles or crops yet.
  ui_->setupUi(this);
  scene_ = new QGraphicsScene(this);
  // Few items whose transforms change with every drag: an index would go stale while painting
  // asks which items overlap.
  scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
  ui_->graphicsView->setScene(scene_);
  connect(scene_, &QGraphicsScene::selectionChanged, this, &SequenceView::onSelectionChanged);
  ui_->graphicsView->setTransform(QTransform::fromScale(1, -1));
}

// The scene is a child of this widget and outlives rows_, so the items are taken out first. With
// signals on, removing a selected one would emit sourceClicked from a widget being destroyed.
SequenceView::~SequenceView() {
  const bool blocked = scene_->blockSignals(true);
  clear();
  scene_->blockSignals(blocked);
}

ZoomableGraphicsView* SequenceView::getGraphicsView() const { return ui_->graphicsView; }

SequenceItem* SequenceView::getItem(SourceId id) const {
  const auto found = itemsById_.find(id);
  return found == itemsById_.end() ? nullptr : found->second;
}

void SequenceView::addSource(tavri::ms::importer::Importer* project, SourceId sourceId) {
  insertSource(rows_.size(), project, sourceId);
}

// A row past the end appends. A source must be inserted only once, as itemsById_ keeps one item
// per id while rows_ would hold both. With tiling on, the newcomer rearranges all items.
void SequenceView::insertSource(std::size_t row, tavri::ms::importer::Importer* project, SourceId sourceId) {
  auto item = std::make_shared<SequenceItem>(project, sourceId);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(row, rows_.size())), item);
  item->setCropped(ui_->cropButton->isChecked());
  itemsById_[sourceId] = item.get();
  scene_->addItem(item.get());
  if (ui_->tileButton->isChecked()) tile();
  on_fitInView_clicked();
}

void SequenceView::removeSource(SourceId id) {
  SequenceItem* item = getItem(id);
  if (!item) return;
  itemsById_.erase(id);
  // removeItem gives up the scene's ownership, so that the shared pointer in rows_ alone decides
  // when the item is deleted.
  scene_->removeItem(item);
  rows_.erase(std::find_if(rows_.begin(), rows_.end(), [item](const auto& row) { return row.get() == item; }));
}

void SequenceView::clear() {
  for (const auto& item : rows_) scene_->removeItem(item.get());
  itemsById_.clear();
  rows_.clear();
}

void SequenceView::showRegion(SourceId id, RegionPtr region) {
  if (SequenceItem* item = getItem(id)) item->showRegion(std::move(region));
}

void SequenceView::hideRegion(SourceId id, RegionPtr region) {
  if (SequenceItem* item = getItem(id)) item->hideRegion(std::move(region));
}

void SequenceView::ignoreRegionForShape(SourceId id, RegionPtr region, bool ignore) {
  if (SequenceItem* item = getItem(id)) item->ignoreRegionForShape(std::move(region), ignore);
}

void SequenceView::setImageIndex(SourceId id, int index) {
  if (SequenceItem* item = getItem(id)) item->setImageIndex(index);
}

int SequenceView::getImageIndex(SourceId id) const {
  const SequenceItem* item = getItem(id);
  return item ? item->getImageIndex() : 0;
}

void SequenceView::setWorldTransform(SourceId id, QTransform transform) {
  if (SequenceItem* item = getItem(id)) item->setWorldTransform(transform);
}

void SequenceView::select(SourceId id) {
  SequenceItem* item = getItem(id);
  if (!item) {
    scene_->clearSelection();
    return;
  }
  const QList<QGraphicsItem*> selected = scene_->selectedItems();
  // Ends here when nothing would change, so a listener that answers sourceClicked with select
  // causes no loop.
  if (selected.size() == 1 && selected.front() == item) return;
  const bool blocked = scene_->blockSignals(true);
  scene_->clearSelection();
  scene_->blockSignals(blocked);
  item->setSelected(true);
}

void SequenceView::onSelectionChanged() {
  const QList<QGraphicsItem*> selected = scene_->selectedItems();
  SourceId id = nullptr;
  if (!selected.isEmpty()) {
    for (const auto& entry : itemsById_) {
      if (entry.second == selected.front()) id = entry.first;
    }
  }
  Q_EMIT sourceClicked(id);
}

bool SequenceView::hasIntersections() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const auto& item) { return !item->collidingOtherItems().isEmpty(); });
}

void SequenceView::setTilingEnabled(bool enabled) { ui_->tileButton->setChecked(enabled); }

void SequenceView::resetZoom() { on_fitInView_clicked(); }

void SequenceView::on_cropButton_toggled(bool checked) {
  for (const auto& item : rows_) item->setCropped(checked);
}

void SequenceView::on_zoomIn_clicked() { ui_->graphicsView->scale(sequenceViewZoomStep, sequenceViewZoomStep); }

void SequenceView::on_zoomOut_clicked() {
  ui_->graphicsView->scale(1.0 / sequenceViewZoomStep, 1.0 / sequenceViewZoomStep);
}

void SequenceView::on_fitInView_clicked() {
  QRectF bounds;
  for (const auto& item : rows_) bounds = bounds.united(sequenceViewShapeRect(*item));
  // Sets the rectangle to the shapes' bounds, dropping what dragging has added to it. Without rows
  // bounds is null, and the scene goes back to working out its own.
  scene_->setSceneRect(bounds);
  ui_->graphicsView->fitInView(bounds, Qt::KeepAspectRatio);
}

void SequenceView::on_tileButton_toggled(bool checked) {
  if (checked) tile();
}

// Gives each item a cell as large as the widest and highest shape plus one per cent, row by row
// with y falling, since y points up. Five items make floor(sqrt(5)) = 2 columns, so the last, k =
// 4, lands in column 0 of grid row 2.
void SequenceView::tile() {
  if (rows_.empty()) return;
  double width = 0.0;
  double height = 0.0;
  for (const auto& item : rows_) {
    const QRectF rect = sequenceViewShapeRect(*item);
    width = std::max(width, rect.width());
    height = std::max(height, rect.height());
  }
  width *= 1.01;
  height *= 1.01;
  const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(std::sqrt(rows_.size()))));
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    SequenceItem& item = *rows_[k];
    const std::size_t column = k % columns;
    const std::size_t gridRow = (k - column) / columns;
    const float x = static_cast<float>(static_cast<double>(column) * width);
    const float y = static_cast<float>(-static_cast<double>(gridRow) * height);
    const QPointF origin = item.mapToScene(QPointF(0, 0));
    const QPointF corner = sequenceViewShapeRect(item).topLeft();
    const QTransform t = item.transform();
    // Only the translation changes. The offset from origin to corner does not depend on it, so
    // subtracting that offset puts the corner on the cell: with origin x 10, corner x 13 and
    // target 0 the new translation is -3.
    item.setTransform(QTransform(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(),
                                 static_cast<double>(x) - (corner.x() - origin.x()),
                                 static_cast<double>(y) - (corner.y() - origin.y()), t.m33()));
  }
  on_fitInView_clicked();
}

// Flips in picture pixels before the item's transform acts, so the axes are the picture's own even
// when the item is turned. The shape's centre stays put: with centre x 50 and sx -1, x 20 goes to
// 80.
void SequenceView::mirror(double sx, double sy) {
  for (const auto& item : rows_) {
    if (!item->isSelected()) continue;
    const QPointF centre = item->shape().boundingRect().center();
    item->setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(sx, sy) *
                       QTransform::fromTranslate(centre.x(), centre.y()) * item->transform());
  }
}

void SequenceView::on_fliplrButton_clicked() { mirror(-1, 1); }

void SequenceView::on_flipudButton_clicked() { mirror(1, -1); }

std::pair<QImage, tavri::ms::TransformMatrix> SequenceView::getGlobalImage() {
  for (const auto& item : rows_) item->setCropped(true);
  on_fitInView_clicked();
  // A selected item would be rendered with its tint.
  scene_->clearSelection();

  ZoomableGraphicsView& view = *ui_->graphicsView;
  const QRect region = view.mapFromScene(scene_->sceneRect()).boundingRect();
  QImage image(static_cast<int>(std::lround(sequenceViewImageScale * region.width())),
               static_cast<int>(std::lround(sequenceViewImageScale * region.height())), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    view.render(&painter, QRectF(image.rect()), region, Qt::KeepAspectRatio);
  }
  const QTransform toViewport = view.viewportTransform();
  tavri::ms::TransformMatrix matrix;
  // Scene to viewport, less the region's corner, times the image scale: with m11 2, dx 30 and left
  // 10, scene x 5 gives 8 * 5 + 4 * 20 = 120. The off-diagonal terms are left out, so the view may
  // be scaled, flipped and scrolled but not rotated.
  matrix(0, 0) = sequenceViewImageScale * toViewport.m11();
  matrix(1, 1) = sequenceViewImageScale * toViewport.m22();
  matrix(0, 3) = sequenceViewImageScale * (toViewport.dx() - region.left());
  matrix(1, 3) = sequenceViewImageScale * (toViewport.dy() - region.top());
  matrix(2, 2) = 1.0;
  matrix(3, 3) = 1.0;
  return {image, matrix};
}
