#include "src/Model/OpeningFollowUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace {

// Posted at the low priority of Qt's own paint requests: it comes after those already posted.
const QEvent::Type openingFollowUpRun = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted by an input that may leave the project: it comes once that input has been handled.
const QEvent::Type openingFollowUpEndOfInput = static_cast<QEvent::Type>(QEvent::registerEventType());

enum class OpeningFollowUpInput { NONE, ACTS, MAY_LEAVE };

// A modifier alone does nothing; the key pressed with it decides.
bool openingFollowUpIsModifier(const QEvent& event) {
  const int key = static_cast<const QKeyEvent&>(event).key();
  return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr ||
         key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

OpeningFollowUpInput openingFollowUpInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
      return openingFollowUpIsModifier(event) ? OpeningFollowUpInput::NONE : OpeningFollowUpInput::ACTS;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
    case QEvent::Drop:
      return OpeningFollowUpInput::ACTS;
    // A shortcut (Exit, Open) or a window's close can leave the project, whose path then sets
    // the task aside before it looks for running tasks; a key that is no shortcut follows as a
    // key press.
    case QEvent::ShortcutOverride:
      return openingFollowUpIsModifier(event) ? OpeningFollowUpInput::NONE : OpeningFollowUpInput::MAY_LEAVE;
    case QEvent::Shortcut:
    case QEvent::Close:
      return OpeningFollowUpInput::MAY_LEAVE;
    default:
      return OpeningFollowUpInput::NONE;
  }
}

}  // namespace

OpeningFollowUp::OpeningFollowUp(QObject* parent) : QObject(parent) {}

OpeningFollowUp::~OpeningFollowUp() {
  watchInput(false);
}

void OpeningFollowUp::hold() {
  holding_ = true;
  setAside_ = false;
}

bool OpeningFollowUp::add(const void* key, std::function<void()> work, OnLeave onLeave) {
  // Set aside, work of the left project waits with the rest: a look at the project while the
  // user leaves it does not make the task either.
  if (!holding_ && !(setAside_ && onLeave == OnLeave::DROP)) return false;
  for (auto& held : work_) {
    if (held.key != key) continue;
    held.work = std::move(work);
    held.onLeave = onLeave;
    return true;
  }
  work_.push_back({key, std::move(work), onLeave});
  return true;
}

void OpeningFollowUp::release() {
  holding_ = false;
  setAside_ = false;
  if (work_.empty()) return;
  watchInput(true);
  QCoreApplication::postEvent(this, new QEvent(openingFollowUpRun), Qt::LowEventPriority);
}

void OpeningFollowUp::run() {
  watchInput(false);
  setAside_ = false;
  auto work = std::exchange(work_, {});
  if (work.empty()) return;
  for (auto& held : work) held.work();
  Q_EMIT ran();
}

void OpeningFollowUp::runKeptOnLeaving() {
  std::vector<Held> kept;
  const auto dropped = std::stable_partition(work_.begin(), work_.end(),
                                             [](const Held& held) { return held.onLeave == OnLeave::DROP; });
  std::move(dropped, work_.end(), std::back_inserter(kept));
  work_.erase(dropped, work_.end());
  for (auto& held : kept) held.work();
}

void OpeningFollowUp::leave() {
  watchInput(false);
  setAside_ = true;
  runKeptOnLeaving();
}

void OpeningFollowUp::stay() {
  if (setAside_) release();
}

void OpeningFollowUp::discard() {
  holding_ = false;
  setAside_ = false;
  watchInput(false);
  work_.clear();
}

bool OpeningFollowUp::event(QEvent* event) {
  if (event->type() == openingFollowUpEndOfInput) {
    endOfEventPosted_ = false;
    if (!setAside_) run();
    return true;
  }
  if (event->type() != openingFollowUpRun) return QObject::event(event);
  // The window shows the opened project first: the views' frames, layouts and paints asked for
  // meanwhile, and those they ask for in turn. Input waits; it would run the work first.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!setAside_) run();
  return true;
}

bool OpeningFollowUp::eventFilter(QObject* watched, QEvent* event) {
  switch (openingFollowUpInput(*event)) {
    case OpeningFollowUpInput::ACTS:
      run();
      break;
    case OpeningFollowUpInput::MAY_LEAVE:
      runKeptOnLeaving();
      if (!endOfEventPosted_ && !work_.empty()) {
        endOfEventPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(openingFollowUpEndOfInput), Qt::HighEventPriority);
      }
      break;
    case OpeningFollowUpInput::NONE:
      break;
  }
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
