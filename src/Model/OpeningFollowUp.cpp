#include "src/Model/OpeningFollowUp.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace {

// Posted at the low priority of Qt's own paint requests: it comes after those already posted.
const QEvent::Type openingFollowUpRun = static_cast<QEvent::Type>(QEvent::registerEventType());

bool openingFollowUpIsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

OpeningFollowUp::OpeningFollowUp(QObject* parent) : QObject(parent) {}

OpeningFollowUp::~OpeningFollowUp() {
  watchInput(false);
}

void OpeningFollowUp::hold() {
  holding_ = true;
}

bool OpeningFollowUp::add(const void* key, std::function<void()> work) {
  if (!holding_) return false;
  for (auto& held : work_) {
    if (held.key != key) continue;
    held.work = std::move(work);
    return true;
  }
  work_.push_back({key, std::move(work)});
  return true;
}

void OpeningFollowUp::release() {
  holding_ = false;
  if (work_.empty()) return;
  watchInput(true);
  QCoreApplication::postEvent(this, new QEvent(openingFollowUpRun), Qt::LowEventPriority);
}

void OpeningFollowUp::run() {
  watchInput(false);
  auto work = std::exchange(work_, {});
  if (work.empty()) return;
  for (auto& held : work) held.work();
  Q_EMIT ran();
}

void OpeningFollowUp::discard() {
  holding_ = false;
  watchInput(false);
  work_.clear();
}

bool OpeningFollowUp::event(QEvent* event) {
  if (event->type() != openingFollowUpRun) return QObject::event(event);
  // The window shows the opened project first: the views' frames, layouts and paints asked for
  // meanwhile, and those they ask for in turn. Input waits; it would run the work first.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  run();
  return true;
}

bool OpeningFollowUp::eventFilter(QObject* watched, QEvent* event) {
  if (openingFollowUpIsInput(event->type())) run();
  return QObject::eventFilter(watched, event);
}

void OpeningFollowUp::watchInput(bool on) {
  if (on == watching_ || !QCoreApplication::instance()) return;
  watching_ = on;
  if (on) {
    QCoreApplication::instance()->installEventFilter(this);
  } else {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}
