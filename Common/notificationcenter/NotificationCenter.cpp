#include "Common/notificationcenter/NotificationCenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QTabBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/platform/CompositingManager.h"
#include "ui_NotificationCenter.h"

namespace {
// The corner radius of a box's style sheet.
constexpr int NotificationCenterBoxRadius = 10;

// The controls along a window's edges that the boxes must leave free.
bool notificationCenterIsBar(const QObject* object) {
  return qobject_cast<const QTabBar*>(object) || qobject_cast<const QToolBar*>(object) ||
         qobject_cast<const QMenuBar*>(object);
}
}  // namespace

NotificationCenter::NotificationCenter(QWidget* parent)
    // Never focused: a click on a box leaves the keyboard with the window beneath.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      ui_(std::make_unique<Ui::NotificationCenter>()) {
  ui_->setupUi(this);
  // Translucent only where a compositing manager blends the window with what lies beneath: the
  // X server alone shows black wherever it paints nothing, and a fading box black too. Without
  // one the window paints its whole rectangle, and its mask leaves only the boxes on screen.
  if (CompositingManager::isRunning()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
  }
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
  host_ = widget->window();
  // Bars that come, go or change size (another tab's tool bar) move the boxes.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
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

void NotificationCenter::setAnchorWidget(QWidget* widget) {
  anchor_ = widget;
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
  // The window covers only its boxes: the view beneath shows around them, whether or not a
  // compositing manager draws the window's translucent background.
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
  adjustScheduled_ = false;
  if (!window_) return;
  if (hasOpenNotification()) show();
  raise();
  const QRect geometry = window_->geometry();
  QRect over = geometry;
  if (anchor_ && host_ && anchor_->window() == host_ && anchor_->isVisible() && !anchor_->size().isEmpty()) {
    over = QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
  }
  const int width = std::min(static_cast<int>(geometry.width() * 0.5), over.width());
  resize(width, static_cast<int>(geometry.height() * 0.25));
  move(static_cast<int>(over.left() + over.width() * 0.5 - width * 0.5), freeTop(over, width));
}

int NotificationCenter::freeTop(const QRect& over, int width) const {
  std::vector<QRect> bars;
  if (host_) {
    for (const QWidget* widget : host_->findChildren<QWidget*>()) {
      if (!notificationCenterIsBar(widget) || !widget->isVisible() || widget->window() != host_) continue;
      if (!widget->size().isEmpty()) bars.emplace_back(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
  }
  const int left = static_cast<int>(over.left() + over.width() * 0.5 - width * 0.5);
  const int height = stackHeight();
  int top = over.top();
  for (bool moved = true; moved;) {
    moved = false;
    const QRect band(left, top, width, height);
    for (const QRect& bar : bars) {
      if (bar.intersects(band) && bar.bottom() + 1 > top) {
        top = bar.bottom() + 1;
        moved = true;
      }
    }
  }
  // No free place inside the window: the top of the place over which the boxes stand.
  if (window_ && top + height > window_->geometry().bottom() + 1) return over.top();
  return top;
}

int NotificationCenter::stackHeight() const {
  const QMargins margins = ui_->verticalLayout->contentsMargins();
  int height = margins.top() + margins.bottom();
  int open = 0;
  for (const NotificationWidget* widget : notifications_) {
    if (widget->isHidden()) continue;
    height += widget->sizeHint().height();
    ++open;
  }
  if (open > 1) height += ui_->verticalLayout->spacing() * (open - 1);
  return height;
}

void NotificationCenter::scheduleAdjustLocation() {
  if (adjustScheduled_) return;
  adjustScheduled_ = true;
  QMetaObject::invokeMethod(this, &NotificationCenter::adjustLocation, Qt::QueuedConnection);
}

bool NotificationCenter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (host_ && (watched == anchor_ || notificationCenterIsBar(watched)) &&
          static_cast<QWidget*>(watched)->window() == host_) {
        scheduleAdjustLocation();
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

QWidget* NotificationCenter::widgetBeneath(const QPoint& global) const {
  if (!host_ || !host_->isVisible()) return nullptr;
  const QPoint local = host_->mapFromGlobal(global);
  if (!host_->rect().contains(local)) return nullptr;
  QWidget* child = host_->childAt(local);
  return child ? child : host_.data();
}

void NotificationCenter::passOn(QMouseEvent* event, QWidget* target) {
  if (!target) return;
  QMouseEvent passed(event->type(), target->mapFromGlobal(event->globalPos()),
                     target->window()->mapFromGlobal(event->globalPos()), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers(), event->source());
  QCoreApplication::sendEvent(target, &passed);
}

// The boxes' labels and frames take no click: it reaches the window beneath as if no box lay
// there. The buttons of a box take their own clicks.
void NotificationCenter::mousePressEvent(QMouseEvent* event) {
  pressTarget_ = widgetBeneath(event->globalPos());
  if (pressTarget_) pressTarget_->window()->activateWindow();
  passOn(event, pressTarget_);
}

void NotificationCenter::mouseDoubleClickEvent(QMouseEvent* event) {
  pressTarget_ = widgetBeneath(event->globalPos());
  passOn(event, pressTarget_);
}

void NotificationCenter::mouseMoveEvent(QMouseEvent* event) {
  passOn(event, pressTarget_);
}

void NotificationCenter::mouseReleaseEvent(QMouseEvent* event) {
  QPointer<QWidget> target = pressTarget_;
  if (event->buttons() == Qt::NoButton) pressTarget_ = nullptr;
  passOn(event, target);
}

void NotificationCenter::wheelEvent(QWheelEvent* event) {
  QWidget* target = widgetBeneath(event->globalPosition().toPoint());
  if (!target) return;
  QWheelEvent passed(target->mapFromGlobal(event->globalPosition().toPoint()), event->globalPosition(),
                     event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                     event->inverted(), event->source());
  QCoreApplication::sendEvent(target, &passed);
}

void NotificationCenter::contextMenuEvent(QContextMenuEvent* event) {
  QWidget* target = widgetBeneath(event->globalPos());
  if (!target) return;
  QContextMenuEvent passed(event->reason(), target->mapFromGlobal(event->globalPos()), event->globalPos(),
                           event->modifiers());
  QCoreApplication::sendEvent(target, &passed);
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
  host_ = nullptr;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}
