#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

#include "tests/support/gui/OnModalDialog.h"

namespace tavri::test {

/// Answers a file dialog as a user would: picks the name filter when one is given, chooses the
/// file and accepts, or cancels when the path is empty.
inline void answerFileDialog(QFileDialog& dialog, const QString& path, const QString& nameFilter = QString()) {
  if (path.isEmpty()) {
    dialog.reject();
    return;
  }
  if (!nameFilter.isEmpty()) dialog.selectNameFilter(nameFilter);
  dialog.selectFile(path);
  // The whole path typed as well: selectFile cannot move into a folder that does not exist.
  if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(path);
  static_cast<QDialog&>(dialog).accept();
}

/// Answers the next file dialog that comes up modally with answerFileDialog. `suggested`, when
/// given, receives the file name the dialog offered.
inline void answerNextFileDialog(const QString& path, QString* suggested = nullptr) {
  onModalDialog<QFileDialog>([path, suggested](QFileDialog& dialog) {
    if (suggested) *suggested = QFileInfo(dialog.selectedFiles().value(0)).fileName();
    answerFileDialog(dialog, path);
  });
}

}  // namespace tavri::test
