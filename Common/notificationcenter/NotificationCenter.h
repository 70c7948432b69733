#pragma once

#include <memory>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <cstddef>

class QAction;
class QContextMenuEvent;
class QMouseEvent;
class QWheelEvent;
class QWindow;
class NotificationWidget;

namespace Ui {
class NotificationCenter;
}

/// The notification area: a frameless band near the top edge of its window that stacks the
/// notification boxes, newest on top, and hides while it has none. It is translucent where a
/// compositing manager runs; either way only its boxes show on screen.
///
/// The boxes never lie over a tab bar, tool bar or menu bar of the window: they sit below the
/// first ones they would cover. A click on a box outside its buttons goes to the window beneath.
class NotificationCenter : public QDialog {
  Q_OBJECT

public:
  explicit NotificationCenter(QWidget* parent);
  ~NotificationCenter() override;

  /// Follows the native window of the widget (none: stops following).
  void setParentWindow(QWidget* widget);
  /// The boxes are centred over this widget of the window (none: over the whole window), below
  /// the bars at its top.
  void setAnchorWidget(QWidget* widget);
  NotificationWidget* addNotification(const QString& text, QAction* action, int seconds, const QString& color);
  /// Deletes the widget if it is one of this area's.
  void removeNotification(NotificationWidget* widget);
  void clear();
  const QList<NotificationWidget*>& getNotifications() const { return notifications_; }

Q_SIGNALS:
  /// A notification widget of this area is gone; the id is its address.
  void removedMessage(std::size_t id);

public Q_SLOTS:
  void onNotificationWidgetDestroyed();
  void adjustLocation();
  void onParentDestroyed();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void detachWindow();
  bool hasOpenNotification() const;
  void updateMask();
  /// The top edge (global) at which the open boxes cover no bar of the window.
  int freeTop(const QRect& over, int width) const;
  /// Height of the open boxes as the layout stacks them, margins included.
  int stackHeight() const;
  void scheduleAdjustLocation();
  /// The widget of the window under the global point, or none.
  QWidget* widgetBeneath(const QPoint& global) const;
  void passOn(QMouseEvent* event, QWidget* target);

  std::unique_ptr<Ui::NotificationCenter> ui_;
  QPointer<QWindow> window_;
  // The window's widget: its bars are kept free, its widgets get the clicks on the boxes.
  QPointer<QWidget> host_;
  QPointer<QWidget> anchor_;
  QList<NotificationWidget*> notifications_;
  // Where a press on a box went: its moves and its release follow it there.
  QPointer<QWidget> pressTarget_;
  bool adjustScheduled_ = false;
};
