#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>

namespace tavri::test {

/// Jumps every running animation under `root` to its end, so that heights can be read without
/// waiting; the groups that delete themselves are gone afterwards.
inline void finishAnimations(QObject* root) {
  const QList<QAbstractAnimation*> animations = root->findChildren<QAbstractAnimation*>();
  QList<QPointer<QAbstractAnimation>> running;
  for (QAbstractAnimation* animation : animations) {
    // Only the outermost animations: a group moves its own children.
    if (animation->group() == nullptr && animation->state() == QAbstractAnimation::Running) running << animation;
  }
  for (const QPointer<QAbstractAnimation>& animation : running) {
    if (animation) animation->setCurrentTime(animation->totalDuration());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tavri::test
