#include "src/ModelControl/ModelControlBase.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "Common/IconTheme.h"
#include "Storage/StorageObjectComboBox.h"

namespace {

constexpr int kModelControlBaseHeaderHeight = 36;
constexpr int kModelControlBaseHandleHeight = 15;
constexpr int kModelControlBaseAnimationMs = 500;

QPropertyAnimation* modelControlBaseAnimation(QObject* target, const char* property, int end) {
  auto* animation = new QPropertyAnimation(target, property);
  animation->setDuration(kModelControlBaseAnimationMs);
  animation->setEndValue(end);
  return animation;
}

}  // namespace

ModelControlBase::ModelControlBase(QWidget* parent) : QWidget(parent) {
  buildForm();
  connect(objectComboBox_, &StorageObjectComboBox::currentObjectChanged, this, &ModelControlBase::onObjectChanged);
  setProperty("legendItem", true);
  resizeHandle_->setVisible(true);
  resizeHandle_->setMinimumHeight(0);
  resizeHandle_->setMaximumHeight(0);
  toolTipText_ = "Placeholder Tooltip";
  iconLabel_->installEventFilter(this);
  header_->setMinimumHeight(kModelControlBaseHeaderHeight);
  header_->setMaximumHeight(kModelControlBaseHeaderHeight);
  setMinimumHeight(kModelControlBaseHeaderHeight);
  setMaximumHeight(kModelControlBaseHeaderHeight);
  installEventFilter(this);
  setDefaultHeight(50);
}

ModelControlBase::~ModelControlBase() = default;

void ModelControlBase::buildForm() {
  if (objectName().isEmpty()) setObjectName("ModelControlBase");
  setWindowTitle("Form");
  mainLayout_ = new QVBoxLayout(this);
  mainLayout_->setObjectName("mainLayout");
  mainLayout_->setSpacing(0);
  mainLayout_->setContentsMargins(0, 0, 0, 0);

  header_ = new QWidget(this);
  header_->setObjectName("header");
  header_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* headerLayout = new QHBoxLayout(header_);
  headerLayout->setObjectName("headerLayout");
  const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  headerLayout->setContentsMargins(side, 4, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 6);
  expandedIconLabel_ = new QLabel(header_);
  expandedIconLabel_->setObjectName("expandedIconLabel");
  expandedIconLabel_->setPixmap(QPixmap(":/TreeView/BranchClosed"));
  headerLayout->addWidget(expandedIconLabel_);
  iconLabel_ = new QLabel(header_);
  iconLabel_->setObjectName("iconLabel");
  iconLabel_->setPixmap(QPixmap(":/StorageObjects/Unknown"));
  headerLayout->addWidget(iconLabel_);
  objectLabel_ = new QLabel("Object", header_);
  objectLabel_->setObjectName("objectLabel");
  objectLabel_->setMinimumWidth(110);
  headerLayout->addWidget(objectLabel_);
  headerLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  objectComboBox_ = new StorageObjectComboBox(header_);
  objectComboBox_->setObjectName("objectComboBox");
  objectComboBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  objectComboBox_->setMinimumSize(101, 26);
  headerLayout->addWidget(objectComboBox_, 50);
  mainLayout_->addWidget(header_);

  itemsWidget_ = new QWidget(this);
  itemsWidget_->setObjectName("itemsWidget");
  QSizePolicy itemsPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  itemsPolicy.setHorizontalStretch(100);
  itemsPolicy.setVerticalStretch(100);
  itemsWidget_->setSizePolicy(itemsPolicy);
  itemsWidget_->setStyleSheet("QWidget#itemsWidget { background-color: #f9f9f9; }");
  auto* verticalLayout = new QVBoxLayout(itemsWidget_);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  auto* line2 = new QFrame(itemsWidget_);
  line2->setObjectName("line_2");
  line2->setFrameShape(QFrame::HLine);
  line2->setFrameShadow(QFrame::Sunken);
  verticalLayout->addWidget(line2);
  auto* horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName("horizontalLayout");
  horizontalLayout->setContentsMargins(25, 6, 9, 0);
  additionalControlsWidget_ = new QWidget(itemsWidget_);
  additionalControlsWidget_->setObjectName("additionalControlsWidget");
  additionalControlsWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  horizontalLayout->addWidget(additionalControlsWidget_);
  verticalLayout->addLayout(horizontalLayout);
  mainLayout_->addWidget(itemsWidget_);

  resizeHandle_ = new QLabel("............", this);
  resizeHandle_->setObjectName("resizeHandle");
  resizeHandle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  resizeHandle_->setMinimumHeight(kModelControlBaseHandleHeight);
  resizeHandle_->setMaximumHeight(kModelControlBaseHandleHeight);
  resizeHandle_->setCursor(Qt::SizeVerCursor);
  resizeHandle_->setStyleSheet("background-color: #f9f9f9");
  mainLayout_->addWidget(resizeHandle_);

  line_ = new QFrame(this);
  line_->setObjectName("line");
  line_->setFrameShape(QFrame::HLine);
  line_->setFrameShadow(QFrame::Raised);
  line_->setLineWidth(2);
  line_->setMidLineWidth(0);
  line_->setStyleSheet("color:#58595b;");
  mainLayout_->addWidget(line_);
}

QToolButton* ModelControlBase::makeToolButton(QWidget* parent, const char* name, const char* icon,
                                              const QString& toolTip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(IconTheme::icon(QString::fromLatin1(icon)));
  button->setToolTip(toolTip);
  return button;
}

void ModelControlBase::setTitle(const QString& text) { objectLabel_->setText(text); }

void ModelControlBase::setIcon(const QPixmap& pixmap) { iconLabel_->setPixmap(pixmap); }

void ModelControlBase::setToolTipText(const QString& text) { toolTipText_ = text; }

void ModelControlBase::setObjectComboBoxVisible(bool visible) { objectComboBox_->setVisible(visible); }

void ModelControlBase::setResizable(bool resizable) {
  resizeHandle_->setVisible(resizable);
  resizable_ = resizable;
}

void ModelControlBase::setExpandable(bool expandable) {
  expandable_ = expandable;
  expandedIconLabel_->setPixmap(QPixmap(expandable ? ":/TreeView/BranchClosed" : ":/TreeView/BranchNoChild"));
}

void ModelControlBase::setDefaultHeight(int height) {
  defaultHeight_ = height;
  itemsHeight_ = height;
  itemsWidget_->setMinimumHeight(0);
  itemsWidget_->setMaximumHeight(0);
}

void ModelControlBase::setModel(QObject* model) { model_ = model; }

QSize ModelControlBase::expandedSizeHint() { return size(); }

void ModelControlBase::onObjectChanged(tavri::ms::StorageObjectPtr obj) { onCurrentObjectChanged(obj); }

void ModelControlBase::toggleExpanded() {
  if (!additionalControlsWidget_->layout() || !expandable_) return;
  int target = 0;
  if (expanded_) {
    expandedIconLabel_->setPixmap(QPixmap(":/TreeView/BranchClosed"));
    expanded_ = false;
  } else {
    target = itemsHeight_;
    expandedIconLabel_->setPixmap(QPixmap(":/TreeView/BranchOpen"));
    expanded_ = true;
  }
  animateItemsHeight(target);
}

void ModelControlBase::animateItemsHeight(int height) {
  const int handleHeight = height != 0 && resizable_ ? kModelControlBaseHandleHeight : 0;
  const int sectionHeight = header_->height() + height + handleHeight + line_->height();
  auto* group = new QParallelAnimationGroup(this);
  group->addAnimation(modelControlBaseAnimation(itemsWidget_, "minimumHeight", height));
  group->addAnimation(modelControlBaseAnimation(itemsWidget_, "maximumHeight", height));
  if (resizable_) {
    group->addAnimation(modelControlBaseAnimation(resizeHandle_, "maximumHeight", handleHeight));
    group->addAnimation(modelControlBaseAnimation(resizeHandle_, "minimumHeight", handleHeight));
  }
  group->addAnimation(modelControlBaseAnimation(this, "maximumHeight", sectionHeight));
  group->addAnimation(modelControlBaseAnimation(this, "minimumHeight", sectionHeight));
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModelControlBase::setSectionHeight(int itemsHeight, int handleHeight) {
  const int sectionHeight = header_->height() + itemsHeight + handleHeight + line_->height();
  setMinimumHeight(sectionHeight);
  setMaximumHeight(sectionHeight);
}

void ModelControlBase::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (header_->geometry().contains(event->pos())) toggleExpanded();
  lastMouseX_ = event->localPos().x();
  lastMouseY_ = event->localPos().y();
  if (childAt(event->pos()) == resizeHandle_) resizing_ = true;
}

void ModelControlBase::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!resizing_) return;
  const double wanted = itemsWidget_->height() + (event->localPos().y() - lastMouseY_);
  const int height = static_cast<int>(std::max(wanted, static_cast<double>(defaultHeight_)));
  itemsWidget_->setMinimumHeight(height);
  itemsWidget_->setMaximumHeight(height);
  itemsHeight_ = height;
  setSectionHeight(height, resizeHandle_->height());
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
    if (mouse->button() == Qt::LeftButton && childAt(mouse->pos()) == resizeHandle_) {
      int target = std::max(defaultHeight_, expandedSizeHint().height());
      if (target == itemsWidget_->height() && previousItemsHeight_ != 0) target = previousItemsHeight_;
      animateItemsHeight(target);
      previousItemsHeight_ = itemsHeight_;
      itemsHeight_ = target;
    }
  }
  if (watched == iconLabel_ && event->type() == QEvent::Enter) QToolTip::showText(QCursor::pos(), toolTipText_);
  return QWidget::eventFilter(watched, event);
}
