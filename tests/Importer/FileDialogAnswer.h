#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QTimer>

namespace tavri::test {

/// Answers the next file dialog as a user would: chooses the file and accepts, or cancels
/// when the path is empty. `suggested`, when given, receives the file name the dialog offered.
inline void answerNextFileDialog(const QString& path, QString* suggested = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, path, suggested] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    if (suggested) *suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    if (path.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  timer->start(0);
}

}  // namespace tavri::test
