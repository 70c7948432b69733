#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace tavri::test {

/// Runs the action on the next dialog of that kind that comes up modally: a zero timer polls
/// the event loop that the dialog's exec runs.
template <typename Dialog>
void onModalDialog(std::function<void(Dialog&)> action) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    action(*dialog);
  });
  timer->start(0);
}

}  // namespace tavri::test
