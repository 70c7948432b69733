#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tavri::test {

/// Answers the file dialogs that come up while it exists, one answer each in order: a path is
/// typed in and accepted (an existing file is replaced without asking), an empty answer
/// cancels. Keeps the caption, the folder and the file name each dialog proposed.
class ImporterFileDialogAnswerer : public QObject {
public:
  explicit ImporterFileDialogAnswerer(QStringList answers);

  const QStringList& captions() const { return captions_; }
  /// The file name part of what each dialog proposed.
  const QStringList& proposedNames() const { return proposedNames_; }
  /// The folder each dialog showed when it came up.
  const QStringList& folders() const { return folders_; }
  int answered() const { return captions_.size(); }

private:
  void answer();

  QTimer timer_;
  QStringList answers_;
  QStringList captions_;
  QStringList proposedNames_;
  QStringList folders_;
};

}  // namespace tavri::test
