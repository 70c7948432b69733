#pragma once

#include <memory>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <cstddef>

class QAction;
class QWindow;
class NotificationWidget;

namespace Ui {
class NotificationCenter;
}

/// The notification area: a frameless, translucent band over the top edge of its window
/// that stacks the notification boxes, newest on top, and hides while it has none.
class NotificationCenter : public QDialog {
  Q_OBJECT

public:
  explicit NotificationCenter(QWidget* parent);
  ~NotificationCenter() override;

  /// Follows the native window of the widget (none: stops following).
  void setParentWindow(QWidget* widget);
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

private:
  void detachWindow();
  bool hasOpenNotification() const;
  void updateMask();

  std::unique_ptr<Ui::NotificationCenter> ui_;
  QPointer<QWindow> window_;
  QList<NotificationWidget*> notifications_;
};
