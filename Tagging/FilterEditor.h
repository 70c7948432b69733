#pragma once

#include <QDialog>
#include <QString>

#include <cstddef>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace tavri::utils::tagging {
class Dictionary;
class RuleFilter;
}  // namespace tavri::utils::tagging

/// The modal editor of one rule filter: name, mode and rules. Edits go into the filter at
/// once; cancelling puts back the state the filter had when it was handed over.
class FilterEditor : public QDialog {
  Q_OBJECT

public:
  explicit FilterEditor(QWidget* parent);
  ~FilterEditor() override;

  /// The filter must belong to the dictionary. A filter without rules gets one.
  void setFilter(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
                 tavri::utils::tagging::RuleFilter* filter);
  void reject() override;

public Q_SLOTS:
  void onRemoveRuleTriggered(std::size_t ruleIdx);
  void on_addRuleButton_clicked();
  void on_ruleComboBox_currentIndexChanged(int index);
  void on_nameLineEdit_textChanged(QString name);

private:
  void insertRuleRow(std::size_t ruleIdx);

  QLineEdit* nameLineEdit_;
  QComboBox* ruleComboBox_;
  QListWidget* ruleListWidget_;
  QToolButton* addRuleButton_;
  std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary_;
  tavri::utils::tagging::RuleFilter* filter_ = nullptr;
  std::unique_ptr<tavri::utils::tagging::RuleFilter> backup_;
};
