#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class UserGuideDialog;
}

/// The user guide's text (Markdown) laid out in a window of the program, for a desktop that
/// has no program to open the guide's PDF.
class UserGuideDialog : public QDialog {
  Q_OBJECT

public:
  explicit UserGuideDialog(const QString& markdown, QWidget* parent = nullptr);
  ~UserGuideDialog() override;

private:
  std::unique_ptr<Ui::UserGuideDialog> ui_;
};
