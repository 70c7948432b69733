#include "src/Modules/CompactFormRows.h"

#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

#include <algorithm>

namespace {

// Whether the user sees nothing of the item: a widget hidden by itself, or a layout whose
// widgets all are (one without widgets keeps its place).
bool compactFormRowsHidden(QLayoutItem* item, bool& anyWidget) {
  if (!item) return true;
  if (QWidget* widget = item->widget()) {
    anyWidget = true;
    return widget->isHidden();
  }
  if (QLayout* layout = item->layout()) {
    for (int i = 0; i < layout->count(); ++i) {
      if (!compactFormRowsHidden(layout->itemAt(i), anyWidget)) return false;
    }
    return true;
  }
  // A spacer stays.
  anyWidget = true;
  return false;
}

bool compactFormRowsHiddenLayout(QLayout* layout) {
  bool anyWidget = false;
  for (int i = 0; i < layout->count(); ++i) {
    if (!compactFormRowsHidden(layout->itemAt(i), anyWidget)) return false;
  }
  return anyWidget;
}

}  // namespace

CompactFormRows::CompactFormRows(QFormLayout* form) : QObject(form->parentWidget()), form_(form) {
  form_->parentWidget()->installEventFilter(this);
}

CompactFormRows::~CompactFormRows() {
  // Their widgets belong to the form's widget; the layouts out of the form belong to no one.
  for (const auto& out : out_) delete out.fieldLayout;
}

bool CompactFormRows::eventFilter(QObject* watched, QEvent* event) {
  // A hidden or shown child asks its parent for a new layout; a form first shown lays out anew.
  if (form_ && watched == form_->parentWidget() &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
    update();
  }
  return QObject::eventFilter(watched, event);
}

QObject* CompactFormRows::keyOfRow(int row) const {
  for (const auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
    QLayoutItem* item = form_->itemAt(row, role);
    if (!item) continue;
    if (item->widget()) return item->widget();
    if (item->layout()) return item->layout();
  }
  return nullptr;
}

int CompactFormRows::rowOf(QObject* key) const {
  int row = -1;
  QFormLayout::ItemRole role = QFormLayout::LabelRole;
  if (auto* widget = qobject_cast<QWidget*>(key)) {
    form_->getWidgetPosition(widget, &row, &role);
  } else if (auto* layout = qobject_cast<QLayout*>(key)) {
    form_->getLayoutPosition(layout, &row, &role);
  }
  return row;
}

void CompactFormRows::learnOrder() {
  // A row new to the form goes behind the row above it.
  auto place = order_.begin();
  for (int row = 0; row < form_->rowCount(); ++row) {
    QObject* key = keyOfRow(row);
    if (!key) continue;
    auto known = std::find(order_.begin(), order_.end(), key);
    if (known == order_.end()) known = order_.insert(place, key);
    place = known + 1;
  }
}

int CompactFormRows::placeOf(QObject* key) const {
  // Before the first row below it that is in the form; at the end without one.
  auto below = std::find(order_.begin(), order_.end(), key);
  if (below == order_.end()) return form_->rowCount();
  for (++below; below != order_.end(); ++below) {
    if (!*below) continue;
    const int row = rowOf(below->data());
    if (row >= 0) return row;
  }
  return form_->rowCount();
}

bool CompactFormRows::isOut(const Out& row) const {
  const bool labelHidden = !row.label || row.label->isHidden();
  const bool fieldHidden =
      row.fieldLayout ? compactFormRowsHiddenLayout(row.fieldLayout) : (!row.field || row.field->isHidden());
  return labelHidden && fieldHidden;
}

void CompactFormRows::update() {
  if (updating_ || !form_) return;
  updating_ = true;
  bool changed = false;
  learnOrder();
  for (int row = 0; row < form_->rowCount(); ++row) {
    QLayoutItem* label = form_->itemAt(row, QFormLayout::LabelRole);
    QLayoutItem* spanning = form_->itemAt(row, QFormLayout::SpanningRole);
    QLayoutItem* field = spanning ? spanning : form_->itemAt(row, QFormLayout::FieldRole);
    if (!label && !field) continue;
    bool anyWidget = false;
    const bool hidden = compactFormRowsHidden(label, anyWidget) && compactFormRowsHidden(field, anyWidget);
    if (!hidden || !anyWidget) continue;
    Out out;
    out.key = keyOfRow(row);
    out.spanning = spanning != nullptr;
    const QFormLayout::TakeRowResult taken = form_->takeRow(row);
    out.label = taken.labelItem ? taken.labelItem->widget() : nullptr;
    if (taken.fieldItem && taken.fieldItem->layout()) {
      out.fieldLayout = taken.fieldItem->layout();
      // Put back, the layout becomes the form's child again.
      if (out.fieldLayout->parent() == form_) out.fieldLayout->setParent(nullptr);
    } else {
      out.field = taken.fieldItem ? taken.fieldItem->widget() : nullptr;
      // The wrapper only: the widget stays where it is.
      delete taken.fieldItem;
    }
    delete taken.labelItem;
    out_.push_back(std::move(out));
    changed = true;
    // The next row now stands at this index.
    --row;
  }
  // Each row shown again goes back before the first row below it that is in the form.
  for (bool returned = true; returned;) {
    returned = false;
    for (auto it = out_.begin(); it != out_.end(); ++it) {
      if (isOut(*it)) continue;
      const Out back = *it;
      out_.erase(it);
      const int row = placeOf(back.key);
      if (back.fieldLayout) {
        form_->insertRow(row, back.label, back.fieldLayout);
      } else if (back.spanning) {
        form_->insertRow(row, back.field.data());
      } else {
        form_->insertRow(row, back.label, back.field);
      }
      returned = changed = true;
      break;
    }
  }
  updating_ = false;
  // Taking and inserting rows invalidated the form; a form that was not laid out yet would not
  // be laid out again by its widget's next resize.
  if (changed && form_->parentWidget()->isVisible()) form_->activate();
}
