#include "Common/notificationcenter/NotificationWidget.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

#include "ui_NotificationWidget.h"

namespace {
constexpr int NotificationWidgetFadeMs = 1000;
}  // namespace

NotificationWidget::NotificationWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::NotificationWidget>()) {
  ui_->setupUi(this);
  ui_->actionButton->hide();
  opacityEffect_ = new QGraphicsOpacityEffect(this);
  // Its own default is 0.7: a box that does not fade is drawn whole.
  opacityEffect_->setOpacity(1.0);
  setGraphicsEffect(opacityEffect_);
}

NotificationWidget::~NotificationWidget() = default;

// Texts come from outside too (a release feed's version): the label never reads them as markup.
void NotificationWidget::setText(const QString& text) {
  ui_->textLabel->setText(text);
}

void NotificationWidget::setAction(QAction* action) {
  ui_->actionButton->show();
  ui_->actionButton->setDefaultAction(action);
  connect(action, &QAction::triggered, this, &QObject::deleteLater);
}

void NotificationWidget::setBackgroundColor(const QString& color) {
  setStyleSheet(QString("QWidget#NotificationWidget{background: %1;border: 1px solid gray;border-radius: 10px;}")
                    .arg(color));
  style()->unpolish(this);
  style()->polish(this);
  update();
}

void NotificationWidget::setDisplayTime(int seconds) {
  if (seconds <= 0) return;
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &NotificationWidget::onTimeOut);
  timer->start(seconds * 1000);
}

void NotificationWidget::on_closeButton_clicked() {
  close();
}

void NotificationWidget::onTimeOut() {
  if (testAttribute(Qt::WA_UnderMouse)) {
    timedOut_ = true;
    return;
  }
  fadeOut();
}

void NotificationWidget::leaveEvent(QEvent* event) {
  if (timedOut_) fadeOut();
  QWidget::leaveEvent(event);
}

void NotificationWidget::paintEvent(QPaintEvent*) {
  // The style sheet's background, border and rounded corners need the widget primitive.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void NotificationWidget::showEvent(QShowEvent* event) {
  if (canFade()) fade(0.01, 1.0, false);
  QWidget::showEvent(event);
}

bool NotificationWidget::canFade() const {
  // A fade blends the box with what lies beneath it, and only a translucent window shows that.
  return window()->testAttribute(Qt::WA_TranslucentBackground);
}

void NotificationWidget::fadeOut() {
  if (canFade()) {
    fade(1.0, 0.01, true);
  } else {
    deleteLater();
  }
}

void NotificationWidget::fade(double from, double to, bool thenDelete) {
  auto* animation = new QPropertyAnimation(opacityEffect_, "opacity");
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setDuration(NotificationWidgetFadeMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  if (thenDelete) connect(animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}
