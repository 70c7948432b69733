#include "src/ModelControl/LegendItems/LegendItem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/IconTheme.h"
#include "src/ModelControl/TransparencyControl.h"

namespace {

constexpr int kLegendItemAnimationMs = 250;

const char* const kLegendItemHoverStyle =
    "*[legendItem=\"true\"]{border: 1px solid #b9d7fc;border-radius: 5px;border-left-width: 1px;"
    "border-right-width: 1px;border-top-width: 1px;}";

QToolButton* legendItemButton(QWidget* parent, const char* name, const QString& text, const QString& toolTip,
                              const QIcon& icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(toolTip);
  button->setIcon(icon);
  return button;
}

}  // namespace

LegendItem::LegendItem(QWidget* parent) : QWidget(parent) {
  setObjectName("LegendItem");
  setWindowTitle("Legend Item");
  resize(405, 80);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  setMinimumSize(100, 30);
  verticalLayout_ = new QVBoxLayout(this);
  verticalLayout_->setObjectName("verticalLayout");
  verticalLayout_->setSpacing(0);
  verticalLayout_->setContentsMargins(5, 0, 0, 0);

  widget_ = new QWidget(this);
  widget_->setObjectName("widget");
  widget_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  widget_->setMinimumSize(0, 28);
  headerLayout_ = new QHBoxLayout(widget_);
  headerLayout_->setObjectName("horizontalLayout_2");
  headerLayout_->setSpacing(6);
  headerLayout_->setContentsMargins(0, 0, 0, 0);
  const QIcon visibility = IconTheme::icon(":/Toolbars/Visible", ":/Toolbars/Invisible");
  visibleButton_ = legendItemButton(widget_, "visibleButton", "Hide / Show spectrum", "Display / Hide", visibility);
  visibleButton_->setCheckable(true);
  visibleButton_->setStyleSheet(
      "QToolButton { border: none; padding: 2px; background: transparent; }"
      "QToolButton:hover, QToolButton:checked, QToolButton:pressed { background: transparent; }");
  headerLayout_->addWidget(visibleButton_);
  label_ = new QLabel("name", widget_);
  label_->setObjectName("label");
  label_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  label_->setMargin(0);
  label_->setIndent(0);
  headerLayout_->addWidget(label_);
  editButton_ = legendItemButton(widget_, "editButton", "...", "Advanced Settings", IconTheme::icon(":/Menus/Parameter"));
  editButton_->setCheckable(true);
  headerLayout_->addWidget(editButton_);
  removeButton_ =
      legendItemButton(widget_, "removeButton", "Remove spectrum", "Remove Data", IconTheme::icon(":/Common/Cancel"));
  headerLayout_->addWidget(removeButton_);
  verticalLayout_->addWidget(widget_);

  editWidget_ = new QWidget(this);
  editWidget_->setObjectName("editWidget");
  editWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  editWidget_->setMinimumSize(0, 0);
  editWidgetLayout_ = new QVBoxLayout(editWidget_);
  editWidgetLayout_->setObjectName("editWidgetLayout");
  editWidgetLayout_->setSpacing(6);
  editWidgetLayout_->setContentsMargins(26, 2, 0, 0);
  verticalLayout_->addWidget(editWidget_);

  connect(visibleButton_, &QToolButton::toggled, this, &LegendItem::on_visibleButton_toggled);
  connect(removeButton_, &QToolButton::clicked, this, &LegendItem::on_removeButton_clicked);
  connect(editButton_, &QToolButton::toggled, this, &LegendItem::on_editButton_toggled);

  setProperty("legendItem", true);
  setProperty("alternatingLegendItem", false);
  editButton_->hide();
  editWidget_->setProperty("legendItemEditWidget", true);
  installEventFilter(this);
  setMouseTracking(true);
  normalStyleSheet_ = styleSheet();
  editWidget_->setMaximumHeight(0);
  connect(visibleButton_, &QToolButton::clicked, this, &LegendItem::mouseClicked);
}

LegendItem::~LegendItem() = default;

void LegendItem::installFilterRecursively(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void LegendItem::insertHeaderWidget(int index, QWidget* widget) {
  installFilterRecursively(widget);
  headerLayout_->insertWidget(index, widget);
}

void LegendItem::setEditLayout(QLayout* layout) {
  if (layout) editWidgetLayout_->addLayout(layout);
  editWidget_->setMaximumHeight(0);
  editButton_->setVisible(layout != nullptr);
}

void LegendItem::setTransparencyEditLayout(TransparencyModel* model) {
  auto* editLayout = new QVBoxLayout();
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLayout->setSpacing(0);
  auto* transparency = new TransparencyControl(model);
  transparency->setLinearTransparencyEnabled(true);
  editLayout->addWidget(transparency);
  setEditLayout(editLayout);
}

void LegendItem::setLabelText(const QString& text) {
  label_->setText(text);
  label_->setVisible(!text.isEmpty());
}

void LegendItem::setLabelColor(QColor color) {
  label_->setStyleSheet("QLabel { color : " + color.name() + "; }");
}

void LegendItem::setRemoveButtonVisible(bool visible) { removeButton_->setVisible(visible); }

void LegendItem::setAlternating(bool alternating) { setProperty("alternatingLegendItem", alternating); }

void LegendItem::onModelVisibleChanged(bool visible) {
  const QSignalBlocker blocker(visibleButton_);
  visibleButton_->setChecked(!visible);
}

void LegendItem::on_removeButton_clicked() {}

void LegendItem::on_visibleButton_toggled(bool) {}

void LegendItem::on_editButton_toggled(bool checked) {
  auto* editHeight = new QPropertyAnimation(editWidget_, "maximumHeight");
  editHeight->setDuration(kLegendItemAnimationMs);
  editHeight->setEndValue(checked ? editWidget_->sizeHint().height() : 0);
  auto* itemHeight = new QPropertyAnimation(this, "minimumHeight");
  itemHeight->setDuration(kLegendItemAnimationMs);
  itemHeight->setEndValue(checked ? 60 : 30);
  auto* group = new QParallelAnimationGroup(this);
  group->addAnimation(editHeight);
  group->addAnimation(itemHeight);
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool LegendItem::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
      Q_EMIT mouseClicked();
      setStyleSheet(normalStyleSheet_);
      break;
    case QEvent::Enter:
      if (!property("activeLegendItem").toBool()) setStyleSheet(kLegendItemHoverStyle);
      break;
    case QEvent::Leave:
      setStyleSheet(normalStyleSheet_);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void LegendItem::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
