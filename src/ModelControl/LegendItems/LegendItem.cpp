/*
 * Provides the common frame of a legend row: header, hover border, visibility button and a folding
 * edit area. Subclasses put their widgets in the header, where an event filter lets clicks and
 * focus on them count as clicks on the row. Model state enters through onModelVisibleChanged with
 * the button's signals blocked, while user toggles leave through the virtual slots, which do
 * nothing here. The edit area starts with height zero and gets its button once a layout is
 * supplied.
 */
#include "src/ModelControl/LegendItems/LegendItem.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/IconTheme.h"
#include "src/ModelControl/TransparencyControl.h"
#include "ui_LegendItem.h"

namespace {

constexpr int kLegendItemAnimationMs = 250;

const char* const kLegendItemHoverStyle =
    "*[legendItem=\"true\"]{border: 1px solid #b9d7fc;border-radius: 5px;border-left-width: 1px;"
    "border-right-width: 1px;border-top-width: 1px;}";

}  // namespace

LegendItem::LegendItem(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::LegendItem>()) {
  // Its on_ slots are connected by name; a subclass's override is what runs.
  ui_->setupUi(this);
  // One picture per check state, each from the theme where it has one: beyond what a form holds.
  ui_->visibleButton->setIcon(IconTheme::icon(":/Toolbars/Visible", ":/Toolbars/Invisible"));

  setProperty("legendItem", true);
  setProperty("alternatingLegendItem", false);
  ui_->editButton->hide();
  ui_->editWidget->setProperty("legendItemEditWidget", true);
  // The row filters its own events too, so one eventFilter serves the row and its header widgets.
  installEventFilter(this);
  setMouseTracking(true);
  // Kept so that the hover style can be taken off again; a style sheet set on the row later is
  // lost at the next leave or click.
  normalStyleSheet_ = styleSheet();
  ui_->editWidget->setMaximumHeight(0);
  // The button is not under the event filter and keeps its mouse presses to itself, so its click
  // is forwarded here.
  connect(ui_->visibleButton, &QToolButton::clicked, this, &LegendItem::mouseClicked);
}

LegendItem::~LegendItem() = default;

void LegendItem::installFilterRecursively(QWidget* widget) {
  widget->installEventFilter(this);
  // findChildren searches all levels, but children added to the widget afterwards are not
  // filtered.
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void LegendItem::insertHeaderWidget(int index, QWidget* widget) {
  installFilterRecursively(widget);
  ui_->horizontalLayout_2->insertWidget(index, widget);
}

void LegendItem::setEditLayout(QLayout* layout) {
  if (layout) ui_->editWidgetLayout->addLayout(layout);
  // A new layout starts folded, whatever the height was before.
  ui_->editWidget->setMaximumHeight(0);
  ui_->editButton->setVisible(layout != nullptr);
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
  ui_->label->setText(text);
  ui_->label->setVisible(!text.isEmpty());
}

void LegendItem::setLabelColor(QColor color) { ui_->label->setStyleSheet("QLabel { color : " + color.name() + "; }"); }

void LegendItem::setRemoveButtonVisible(bool visible) { ui_->removeButton->setVisible(visible); }

void LegendItem::setAlternating(bool alternating) { setProperty("alternatingLegendItem", alternating); }

void LegendItem::onModelVisibleChanged(bool visible) {
  // Without the blocker, setChecked would emit toggled and the subclass's slot would write the
  // value back to the model that just reported it.
  const QSignalBlocker blocker(ui_->visibleButton);
  ui_->visibleButton->setChecked(!visible);
}

void LegendItem::on_removeButton_clicked() {}

void LegendItem::on_visibleButton_toggled(bool) {}

void LegendItem::on_editButton_toggled(bool checked) {
  // No start value is set, so the animation begins at the current height and a toggle halfway
  // through turns round without a jump.
  auto* editHeight = new QPropertyAnimation(ui_->editWidget, "maximumHeight");
  editHeight->setDuration(kLegendItemAnimationMs);
  editHeight->setEndValue(checked ? ui_->editWidget->sizeHint().height() : 0);
  auto* itemHeight = new QPropertyAnimation(this, "minimumHeight");
  itemHeight->setDuration(kLegendItemAnimationMs);
  itemHeight->setEndValue(checked ? 60 : 30);
  auto* group = new QParallelAnimationGroup(this);
  group->addAnimation(editHeight);
  group->addAnimation(itemHeight);
  // The group owns both animations and deletes itself with them once it stops.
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
      // A row whose activeLegendItem property is true gets no hover border.
      if (!property("activeLegendItem").toBool()) setStyleSheet(kLegendItemHoverStyle);
      break;
    case QEvent::Leave:
      setStyleSheet(normalStyleSheet_);
      break;
    default:
      break;
  }
  // The base class returns false, so the watched widget still receives the event.
  return QWidget::eventFilter(watched, event);
}

// A plain QWidget subclass does not draw its style sheet's background and border unless it paints
// PE_Widget itself.
void LegendItem::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
