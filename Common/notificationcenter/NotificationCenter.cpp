#include "Common/notificationcenter/NotificationCenter.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include "Common/notificationcenter/NotificationWidget.h"
#include "ui_NotificationCenter.h"

namespace {
// The corner radius of a box's style sheet.
constexpr int NotificationCenterBoxRadius = 10;
}  // namespace

NotificationCenter::NotificationCenter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::NotificationCenter>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  if (parent) connect(parent, &QObject::destroyed, this, &NotificationCenter::onParentDestroyed);
  hide();
}

NotificationCenter::~NotificationCenter() {
  // The widgets die with the dialog; nobody listens for them any more.
  for (NotificationWidget* widget : notifications_) disconnect(widget, nullptr, this, nullptr);
}

void NotificationCenter::setParentWindow(QWidget* widget) {
  detachWindow();
  if (!widget) return;
  window_ = widget->windowHandle();
  if (window_) {
    connect(window_, &QWindow::heightChanged, this, &NotificationCenter::adjustLocation);
    connect(window_, &QWindow::widthChanged, this, &NotificationCenter::adjustLocation);
    connect(window_, &QWindow::xChanged, this, &NotificationCenter::adjustLocation);
    connect(window_, &QWindow::yChanged, this, &NotificationCenter::adjustLocation);
    connect(window_, &QWindow::visibilityChanged, this, &NotificationCenter::adjustLocation);
  }
  adjustLocation();
}

NotificationWidget* NotificationCenter::addNotification(const QString& text, QAction* action, int seconds,
                                                        const QString& color) {
  auto* widget = new NotificationWidget(this);
  notifications_.append(widget);
  connect(widget, &QObject::destroyed, this, &NotificationCenter::onNotificationWidgetDestroyed);
  widget->setText(text);
  if (action) widget->setAction(action);
  widget->setBackgroundColor(color);
  ui_->verticalLayout->insertWidget(0, widget);
  widget->setDisplayTime(seconds);
  // Shown with the area, so that the area never shows without a box.
  widget->show();
  adjustLocation();
  show();
  return widget;
}

void NotificationCenter::removeNotification(NotificationWidget* widget) {
  if (notifications_.contains(widget)) delete widget;
}

void NotificationCenter::clear() {
  while (!notifications_.isEmpty()) delete notifications_.first();
}

void NotificationCenter::onNotificationWidgetDestroyed() {
  // The sender is half destroyed: only its address is used.
  QObject* gone = sender();
  Q_EMIT removedMessage(reinterpret_cast<std::size_t>(gone));
  notifications_.removeAll(static_cast<NotificationWidget*>(gone));
  if (notifications_.isEmpty()) hide();
}

bool NotificationCenter::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // The layout has placed the boxes by now: a box shown, closed or removed asks for a new layout.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) updateMask();
  return handled;
}

void NotificationCenter::updateMask() {
  // Without a compositing window manager the translucent background is black on screen: the
  // window covers only its boxes.
  QRegion boxes;
  for (const NotificationWidget* widget : notifications_) {
    if (widget->isHidden()) continue;
    QPainterPath outline;
    outline.addRoundedRect(widget->geometry(), NotificationCenterBoxRadius, NotificationCenterBoxRadius);
    boxes += QRegion(outline.toFillPolygon().toPolygon());
  }
  if (boxes.isEmpty()) {
    // Every box was closed by its user: nothing left to show.
    hide();
    return;
  }
  setMask(boxes);
}

void NotificationCenter::adjustLocation() {
  if (!window_) return;
  if (hasOpenNotification()) show();
  raise();
  const QRect geometry = window_->geometry();
  resize(static_cast<int>(geometry.width() * 0.5), static_cast<int>(geometry.height() * 0.25));
  move(static_cast<int>(geometry.left() + geometry.width() * 0.5 - width() * 0.5), geometry.top());
}

void NotificationCenter::onParentDestroyed() {
  detachWindow();
  clear();
}

bool NotificationCenter::hasOpenNotification() const {
  for (const NotificationWidget* widget : notifications_) {
    if (!widget->isHidden()) return true;
  }
  return false;
}

void NotificationCenter::detachWindow() {
  if (window_) disconnect(window_, nullptr, this, nullptr);
  window_ = nullptr;
}
