#pragma once

#include <memory>
#include <QWidget>

class QAction;
class QGraphicsOpacityEffect;

namespace Ui {
class NotificationWidget;
}

/// One notification box: fades in when shown, fades out and deletes itself once its display
/// time has passed and the mouse is not on it, or at once when its action is triggered. It
/// fades only in a translucent window; elsewhere it appears and goes at once.
class NotificationWidget : public QWidget {
  Q_OBJECT

public:
  explicit NotificationWidget(QWidget* parent);
  ~NotificationWidget() override;

  void setText(const QString& text);
  /// Shows the action's button; triggering the action removes the notification.
  void setAction(QAction* action);
  void setBackgroundColor(const QString& color);
  /// Seconds; 0 or less keeps the notification until it is closed or its action used.
  void setDisplayTime(int seconds);

public Q_SLOTS:
  void on_closeButton_clicked();
  void onTimeOut();

protected:
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool canFade() const;
  /// Fades out where a fade can be drawn, then deletes the widget; elsewhere deletes it at once.
  void fadeOut();
  void fade(double from, double to, bool thenDelete);

  std::unique_ptr<Ui::NotificationWidget> ui_;
  QGraphicsOpacityEffect* opacityEffect_;
  bool timedOut_ = false;
};
