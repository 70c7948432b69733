#pragma once

#include <QColor>
#include <QDialog>
#include <memory>
#include <QString>

#include <string>

namespace Ui {
class CreateAttributeDialog;
}

/// "Create new attribute": asks for the name, value type, colour and the two display choices
/// of one new attribute; the caller creates it from the answers.
class CreateAttributeDialog : public QDialog {
  Q_OBJECT

public:
  explicit CreateAttributeDialog(QWidget* parent);
  ~CreateAttributeDialog() override;

  /// The name as typed.
  std::string getName() const { return name_; }
  int getType() const { return type_; }
  QColor getColor() const { return color_; }
  bool isShowColumnChecked() const;
  bool isUseAsRegionChecked() const;

private Q_SLOTS:
  void on_typeComboBox_currentIndexChanged(int index);
  void on_createButton_clicked();
  void on_nameLineEdit_textChanged(const QString& name);
  void on_colorButton_clicked();
  void on_cancelButton_clicked();

private:
  std::unique_ptr<Ui::CreateAttributeDialog> ui_;
  int type_ = 0;
  std::string name_;
  QColor color_ = QColor(0, 0, 255);
};
