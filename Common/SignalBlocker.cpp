/*
 * Makes and breaks one text-based connection; the destruction of either end sets a flag that turns
 * later calls into no-ops, so the raw pointers are not used after their objects are gone.
 */
#include "Common/SignalBlocker.h"

SignalBlocker::SignalBlocker(QObject* sender, const char* signal, QObject* receiver, const char* method)
    : sender_(sender), signal_(signal), receiver_(receiver), method_(method) {
  unblock();
  connect(sender_, &QObject::destroyed, this, &SignalBlocker::disable);
  connect(receiver_, &QObject::destroyed, this, &SignalBlocker::disable);
}

void SignalBlocker::block() {
  // Removes duplicates of the connection as well, whereas each connect adds one.
  if (!disabled_) QObject::disconnect(sender_, signal_.constData(), receiver_, method_.constData());
}

void SignalBlocker::unblock() {
  if (!disabled_) QObject::connect(sender_, signal_.constData(), receiver_, method_.constData());
}

void SignalBlocker::disable() {
  disabled_ = true;
}
