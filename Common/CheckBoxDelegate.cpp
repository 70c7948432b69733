/*
 * Shows a cell's check state as a box at a chosen alignment and flips it in the model without an
 * editor. paint() and editorEvent() each derive the box position from the cell rectangle, the
 * alignment and a shared margin, so a change to the geometry of one has to be weighed against the
 * other.
 */
#include "Common/CheckBoxDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QStyle* checkBoxDelegateStyle(const QStyleOptionViewItem& option) {
  return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

int checkBoxDelegateMargin(const QStyleOptionViewItem& option) {
  return checkBoxDelegateStyle(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

}  // namespace

CheckBoxDelegate::CheckBoxDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CheckBoxDelegate::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  QStyleOptionViewItem background = option;
  background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  QStyledItemDelegate::paint(painter, background, QModelIndex());
  painter->restore();

  QStyleOptionViewItem box;
  // A cell that is not editable is drawn without State_Enabled, matching editorEvent(), which
  // refuses to toggle it.
  box.state = (index.flags() & Qt::ItemIsEditable) ? QStyle::State_Enabled : QStyle::State_ReadOnly;
  const int margin = checkBoxDelegateMargin(option);
  const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
  box.rect = QStyle::alignedRect(option.direction, alignment_,
                                 QSize(option.decorationSize.width() + 5, option.decorationSize.height()), area);
  QStyledItemDelegate::paint(painter, box, index);
}

QWidget* CheckBoxDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const {
  return nullptr;
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  Q_ASSERT(event != nullptr && model != nullptr);
  const Qt::ItemFlags flags = model->flags(index);
  // All three flags are required; lacking one, the event is reported as not handled.
  if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsEditable)) return false;
  const QVariant state = index.data(Qt::CheckStateRole);
  if (!state.isValid()) return false;
  // Only the release counts, so the press and release of one click toggle once.
  if (event->type() == QEvent::MouseButtonRelease) {
    const int margin = checkBoxDelegateMargin(option);
    const QRect area = option.rect.adjusted(2 * margin, 0, 0, 0);
    // For a left-aligned, left-to-right cell starting at x = 0 with margin 3 and a decoration 16
    // wide, the hit area spans x = 6 to 21.
    const QRect hit = QStyle::alignedRect(option.direction, alignment_, option.decorationSize, area);
    if (!hit.contains(static_cast<QMouseEvent*>(event)->pos())) return false;
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
  } else {
    return false;
  }
  // A partially checked box becomes checked, since only Checked leads to Unchecked. The model has
  // the last word: if setData() refuses, the result is false.
  const Qt::CheckState next = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
  return model->setData(index, next, Qt::CheckStateRole);
}
