/*
 * Folds and unfolds a section by pinning widget heights: minimum and maximum get the same number,
 * so the surrounding layout has no say. A press on the header runs toggleExpanded, a double click
 * on the handle is caught in eventFilter, and both hand a target to animateItemsHeight. A drag on
 * the handle skips the animation and goes through setSectionHeight. The routes share itemsHeight_,
 * the body height for the next unfolding, while expanded_ changes in toggleExpanded alone.
 */
#include "src/ModelControl/ModelControlBase.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QToolTip>

#include <algorithm>

#include "Storage/StorageObjectComboBox.h"
#include "ui_ModelControlBase.h"

namespace {

constexpr int kModelControlBaseHeaderHeight = 36;
constexpr int kModelControlBaseHandleHeight = 15;
constexpr int kModelControlBaseAnimationMs = 500;

// No start value is set, so Qt begins at the property's value when the animation starts; a section
// clicked halfway through folding turns back from where it stands.
QPropertyAnimation* modelControlBaseAnimation(QObject* target, const char* property, int end) {
  auto* animation = new QPropertyAnimation(target, property);
  animation->setDuration(kModelControlBaseAnimationMs);
  animation->setEndValue(end);
  return animation;
}

}  // namespace

ModelControlBase::ModelControlBase(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ModelControlBase>()) {
  ui_->setupUi(this);
  connect(ui_->objectComboBox, &StorageObjectComboBox::currentObjectChanged, this, &ModelControlBase::onObjectChanged);
  setProperty("legendItem", true);
  // The handle stays visible with zero height, so revealing it is just one more height animation.
  ui_->resizeHandle->setVisible(true);
  ui_->resizeHandle->setMinimumHeight(0);
  ui_->resizeHandle->setMaximumHeight(0);
  toolTipText_ = "Placeholder Tooltip";
  ui_->iconLabel->installEventFilter(this);
  ui_->header->setMinimumHeight(kModelControlBaseHeaderHeight);
  ui_->header->setMaximumHeight(kModelControlBaseHeaderHeight);
  setMinimumHeight(kModelControlBaseHeaderHeight);
  setMaximumHeight(kModelControlBaseHeaderHeight);
  // Watching itself lets eventFilter see the section's own double clicks before the normal
  // handlers do.
  installEventFilter(this);
  setDefaultHeight(50);
}

ModelControlBase::~ModelControlBase() = default;

QWidget* ModelControlBase::getContentWidget() const { return ui_->additionalControlsWidget; }

StorageObjectComboBox* ModelControlBase::getObjectComboBox() const { return ui_->objectComboBox; }

void ModelControlBase::setTitle(const QString& text) { ui_->objectLabel->setText(text); }

void ModelControlBase::setIcon(const QPixmap& pixmap) { ui_->iconLabel->setPixmap(pixmap); }

void ModelControlBase::setToolTipText(const QString& text) { toolTipText_ = text; }

void ModelControlBase::setObjectComboBoxVisible(bool visible) { ui_->objectComboBox->setVisible(visible); }

void ModelControlBase::setResizable(bool resizable) {
  ui_->resizeHandle->setVisible(resizable);
  resizable_ = resizable;
}

void ModelControlBase::setExpandable(bool expandable) {
  expandable_ = expandable;
  ui_->expandedIconLabel->setPixmap(QPixmap(expandable ? ":/TreeView/BranchClosed" : ":/TreeView/BranchNoChild"));
}

// The height given here is also the floor for drags and double clicks, and it replaces a
// remembered height. The body is pinned to zero at once, so the value shows at the next unfolding.
void ModelControlBase::setDefaultHeight(int height) {
  defaultHeight_ = height;
  itemsHeight_ = height;
  ui_->itemsWidget->setMinimumHeight(0);
  ui_->itemsWidget->setMaximumHeight(0);
}

void ModelControlBase::setModel(QObject* model) { model_ = model; }

QSize ModelControlBase::expandedSizeHint() { return size(); }

void ModelControlBase::onObjectChanged(tavri::ms::StorageObjectPtr obj) { onCurrentObjectChanged(obj); }

void ModelControlBase::toggleExpanded() {
  // A content widget without a layout has nothing to show, so the section stays as it is.
  if (!ui_->additionalControlsWidget->layout() || !expandable_) return;
  int target = 0;
  if (expanded_) {
    ui_->expandedIconLabel->setPixmap(QPixmap(":/TreeView/BranchClosed"));
    expanded_ = false;
  } else {
    target = itemsHeight_;
    ui_->expandedIconLabel->setPixmap(QPixmap(":/TreeView/BranchOpen"));
    expanded_ = true;
  }
  animateItemsHeight(target);
}

void ModelControlBase::animateItemsHeight(int height) {
  // The handle takes room just under an open, resizable body. Opening to 128 with a 36 high header
  // gives 36 + 128 + 15 plus the line, closing gives 36 plus the line.
  const int handleHeight = height != 0 && resizable_ ? kModelControlBaseHandleHeight : 0;
  const int sectionHeight = ui_->header->height() + height + handleHeight + ui_->line->height();
  auto* group = new QParallelAnimationGroup(this);
  group->addAnimation(modelControlBaseAnimation(ui_->itemsWidget, "minimumHeight", height));
  group->addAnimation(modelControlBaseAnimation(ui_->itemsWidget, "maximumHeight", height));
  if (resizable_) {
    group->addAnimation(modelControlBaseAnimation(ui_->resizeHandle, "maximumHeight", handleHeight));
    group->addAnimation(modelControlBaseAnimation(ui_->resizeHandle, "minimumHeight", handleHeight));
  }
  group->addAnimation(modelControlBaseAnimation(this, "maximumHeight", sectionHeight));
  group->addAnimation(modelControlBaseAnimation(this, "minimumHeight", sectionHeight));
  // The group owns its animations and frees them with itself; otherwise each toggle would leave a
  // finished group behind as a child of the section.
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModelControlBase::setSectionHeight(int itemsHeight, int handleHeight) {
  const int sectionHeight = ui_->header->height() + itemsHeight + handleHeight + ui_->line->height();
  setMinimumHeight(sectionHeight);
  setMaximumHeight(sectionHeight);
}

void ModelControlBase::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (ui_->header->geometry().contains(event->pos())) toggleExpanded();
  lastMouseX_ = event->localPos().x();
  lastMouseY_ = event->localPos().y();
  if (childAt(event->pos()) == ui_->resizeHandle) resizing_ = true;
}

void ModelControlBase::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!resizing_) return;
  // The body grows by the cursor's travel since the last event: at 150, a move from 190 to 200
  // gives 160. A result under defaultHeight_ is raised to it.
  const double wanted = ui_->itemsWidget->height() + (event->localPos().y() - lastMouseY_);
  const int height = static_cast<int>(std::max(wanted, static_cast<double>(defaultHeight_)));
  ui_->itemsWidget->setMinimumHeight(height);
  ui_->itemsWidget->setMaximumHeight(height);
  itemsHeight_ = height;
  setSectionHeight(height, ui_->resizeHandle->height());
  lastMouseX_ = event->localPos().x();
  lastMouseY_ = event->localPos().y();
}

void ModelControlBase::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  resizing_ = false;
}

bool ModelControlBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && childAt(mouse->pos()) == ui_->resizeHandle) {
      int target = std::max(defaultHeight_, expandedSizeHint().height());
      // A second double click goes back. With a default of 128, a hint of 155 and a body at 200,
      // the first one animates to 155 and stores 200; the next finds the body at 155 already and
      // targets 200. Zero means no height has been stored yet.
      if (target == ui_->itemsWidget->height() && previousItemsHeight_ != 0) target = previousItemsHeight_;
      animateItemsHeight(target);
      previousItemsHeight_ = itemsHeight_;
      itemsHeight_ = target;
    }
  }
  if (watched == ui_->iconLabel && event->type() == QEvent::Enter) QToolTip::showText(QCursor::pos(), toolTipText_);
  return QWidget::eventFilter(watched, event);
}
