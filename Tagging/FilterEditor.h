#pragma once

#include <QDialog>
#include <QString>

#include <cstddef>
#include <memory>

namespace tavri::utils::tagging {
class Dictionary;
class RuleFilter;
}  // namespace tavri::utils::tagging

namespace Ui {
class FilterEditor;
}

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

  std::unique_ptr<Ui::FilterEditor> ui_;
  std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary_;
  tavri::utils::tagging::RuleFilter* filter_ = nullptr;
  std::unique_ptr<tavri::utils::tagging::RuleFilter> backup_;
};
