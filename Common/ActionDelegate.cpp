/*
 * Paints a strip of equally wide action buttons over the right end of a row and turns mouse
 * presses there into action calls. paint() works out where the strip begins and keeps it in
 * iconsLeft_; editorEvent() divides by the same slot width to find the action under the mouse, so
 * resolving a click relies on an earlier paint. The pressed row is kept for clickedIndex(), where
 * handlers of the action can read it.
 */
#include "Common/ActionDelegate.h"

#include <QAction>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int actionDelegateSlot = 20;
}

ActionDelegate::ActionDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ActionDelegate::addAction(QAction* action) {
  actions_.append(action);
}

const QPersistentModelIndex& ActionDelegate::clickedIndex() const {
  return clickedIndex_;
}

void ActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled) || actions_.isEmpty()) return;
  const int stripWidth = actionDelegateSlot * actions_.size();
  const QRect viewport = painter->viewport();
  // Measured from the viewport, not from the cell: with a viewport 300 pixels wide and three
  // actions, the strip is 60 wide and begins at 240.
  iconsLeft_ = viewport.right() - viewport.left() + 1 - stripWidth;

  const QColor background = (option.features & QStyleOptionViewItem::Alternate) ? option.palette.alternateBase().color()
                                                                                 : option.palette.base().color();
  const int fadeLeft = iconsLeft_ - actionDelegateSlot;
  QLinearGradient gradient(fadeLeft, 0, iconsLeft_ + stripWidth, 0);
  gradient.setColorAt(0, QColor(255, 255, 255, 0));
  // The fade takes the one extra slot left of the strip: with three actions the stop is 20 / 80 =
  // 0.25, which falls exactly on iconsLeft_.
  gradient.setColorAt(double(actionDelegateSlot) / (stripWidth + actionDelegateSlot), background);
  gradient.setColorAt(1, background);
  painter->fillRect(QRect(fadeLeft, option.rect.top(), stripWidth + actionDelegateSlot, option.rect.height()),
                    gradient);

  if (!(option.state & QStyle::State_MouseOver)) {
    for (int i = 0; i < actions_.size(); ++i) {
      painter->drawEllipse(QRect(iconsLeft_ + 9 + actionDelegateSlot * i,
                                 option.rect.top() + option.rect.height() / 2 - 1, 2, 2));
    }
    return;
  }
  for (int i = 0; i < actions_.size(); ++i) {
    // A hidden action leaves its slot empty instead of closing the gap, so slot numbers still
    // match list positions in editorEvent().
    if (!actions_[i]->isVisible()) continue;
    const QRect slot(iconsLeft_ + actionDelegateSlot * i, option.rect.top(), actionDelegateSlot, option.rect.height());
    actions_[i]->icon().paint(painter, slot, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
  }
}

bool ActionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (press && index.isValid() && (index.flags() & Qt::ItemIsEnabled)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int x = mouse->pos().x();
    if ((mouse->buttons() & Qt::LeftButton) && x >= iconsLeft_) {
      const int slot = (x - iconsLeft_) / actionDelegateSlot;
      QAction* action = slot < actions_.size() ? actions_[slot] : nullptr;
      if (action != nullptr && action->isEnabled() && action->isVisible()) {
        // Stored before the action runs, because directly connected handlers run inside toggle()
        // or trigger() and may ask for clickedIndex().
        clickedIndex_ = index;
        if (action->isCheckable()) {
          action->toggle();
        } else {
          action->trigger();
        }
        return true;
      }
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
