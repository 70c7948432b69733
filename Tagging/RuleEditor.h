#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>

namespace tavri::utils::tagging {
class Dictionary;
class RuleFilter;
}  // namespace tavri::utils::tagging

namespace Ui {
class RuleEditor;
}

/// One rule of a rule filter in a row of the filter editor: its type and its target.
class RuleEditor : public QWidget {
  Q_OBJECT

public:
  explicit RuleEditor(QWidget* parent);
  ~RuleEditor() override;

  /// Offers every tag and every other rule filter as targets and shows the rule at that position.
  void setRule(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
               tavri::utils::tagging::RuleFilter* filter, std::size_t ruleIdx);
  std::size_t getRuleIndex() const { return ruleIdx_; }
  /// The editor of a rule that moved up after an earlier rule was removed.
  void setRuleIndex(std::size_t ruleIdx) { ruleIdx_ = ruleIdx; }

Q_SIGNALS:
  void deleteRule(std::size_t ruleIdx);

public Q_SLOTS:
  void on_typeBox_currentIndexChanged(int index);
  void on_filterBox_currentIndexChanged(int index);
  void on_removeButton_clicked();

private:
  std::unique_ptr<Ui::RuleEditor> ui_;
  std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary_;
  tavri::utils::tagging::RuleFilter* filter_ = nullptr;
  std::size_t ruleIdx_ = 0;
};
