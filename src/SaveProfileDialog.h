#pragma once

#include <QDialog>
#include <QFlags>
#include <QString>

#include <memory>

#include "src/ProfileSettings.h"

namespace Ui {
class SaveProfileDialog;
}

/// Asks for a profile's name and whether it holds the m/z intervals and the transparency
/// besides the slot count and colour maps. An empty name is refused.
class SaveProfileDialog : public QDialog {
  Q_OBJECT

public:
  explicit SaveProfileDialog(QWidget* parent = nullptr);
  ~SaveProfileDialog() override;

  void accept() override;
  /// As typed, not trimmed.
  QString getProfileName() const;
  /// Always the slot count and the colour maps.
  QFlags<ProfileContent> getProfileContent() const;

private:
  std::unique_ptr<Ui::SaveProfileDialog> ui_;
};
