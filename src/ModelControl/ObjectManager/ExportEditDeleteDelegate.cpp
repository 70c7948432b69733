/*
 * Draws the row's icons at the right edge of the viewport and maps mouse positions back to them.
 * paint stores the left edge of the icon area in iconOffset, and editorEvent and helpEvent divide
 * the distance from it by the slot width of 20 pixels. The three methods therefore have to agree
 * on slot width and icon order.
 */
#include "src/ModelControl/ObjectManager/ExportEditDeleteDelegate.h"

#include <QBrush>
#include <QColor>
#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QToolTip>

ExportEditDeleteDelegate::ExportEditDeleteDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ExportEditDeleteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const bool hasParent = index.parent().isValid();
  if (!hasParent && skipTopLevelRows) return;

  const QRect viewport = painter->viewport();
  // QRect::right() is left + width - 1, so the result is width - 60: for a viewport 300 wide, 299
  // - 0 - 59 = 240. The slots then start at 240, 260 and 280.
  iconOffset = viewport.right() - viewport.left() - 59;

  const QColor background = (option.features & QStyleOptionViewItem::Alternate)
                                ? option.palette.color(QPalette::AlternateBase)
                                : option.palette.color(QPalette::Base);
  // Text running under the icons fades out instead of being cut.
  QLinearGradient gradient(iconOffset - 20, 0, iconOffset + 60, 0);
  // The gradient spans 80 pixels, so the stop at 0.2 lies 16 pixels in: the background is solid 4
  // pixels before the first icon.
  gradient.setColorAt(0, QColor(255, 255, 255, 0));
  gradient.setColorAt(0.2, background);
  gradient.setColorAt(1, background);
  const QRect& rect = option.rect;
  painter->fillRect(QRect(iconOffset - 20, rect.top(), 80, rect.height()), QBrush(gradient));

  if (option.state & QStyle::State_MouseOver) {
    painter->drawPixmap(QRect(iconOffset, rect.top(), 16, rect.height()), QPixmap(":/Menus/Export"));
    painter->drawPixmap(QRect(iconOffset + 20, rect.top(), 16, rect.height()), QPixmap(":/Menus/Edit"));
    if (hasParent) painter->drawPixmap(QRect(iconOffset + 40, rect.top(), 16, rect.height()), QPixmap(":/Menus/Delete"));
  } else {
    const int middle = rect.top() + rect.height() / 2 - 1;
    painter->drawEllipse(QRect(iconOffset + 9, middle, 2, 2));
    painter->drawEllipse(QRect(iconOffset + 29, middle, 2, 2));
    if (hasParent) painter->drawEllipse(QRect(iconOffset + 49, middle, 2, 2));
  }
}

bool ExportEditDeleteDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index) {
  const bool hasParent = index.parent().isValid();
  if (!hasParent && skipTopLevelRows) return true;
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // buttons() holds the buttons still down after the event, so releasing the left button triggers
  // no command.
  if (!mouse || !(mouse->buttons() & Qt::LeftButton)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  const int x = mouse->pos().x();
  // Needed before the division, which rounds toward zero: 5 pixels left of the area, -5 / 20 would
  // give 0 and mean export. Inside it, 25 pixels give slot 1, edit.
  if (x < iconOffset) return QStyledItemDelegate::editorEvent(event, model, option, index);
  switch ((x - iconOffset) / 20) {
    case 0:
      Q_EMIT save(index);
      break;
    case 1:
      Q_EMIT edit(index);
      break;
    case 2:
      if (hasParent) Q_EMIT remove(index);
      break;
    default:
      break;
  }
  return true;
}

bool ExportEditDeleteDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
  const bool hasParent = index.parent().isValid();
  const int x = event ? event->pos().x() : -1;
  if (!event || event->type() != QEvent::ToolTip || (!hasParent && skipTopLevelRows) || x < iconOffset)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const int icon = (x - iconOffset) / 20;
  QString text;
  if (icon == 0) text = tr("Export");
  if (icon == 1) text = tr("Edit name, tags and comments");
  if (icon == 2 && hasParent) text = tr("Delete");
  // Over an icon area slot without a command, such as delete on a top-level row, an older tip is
  // hidden.
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), text, view);
  }
  return true;
}
