/*
 * Edits one rule filter in place: name, mode and rule list are written to it as the user changes
 * them, and cancelling copies back a backup taken at the start. setFilter has to be called before
 * the dialog is shown to the user. Row k of the list stands for rule k of the filter, and adding
 * and removing keep the two in step. While filter_ is null the slots write nothing.
 */
#include "Tagging/FilterEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>

#include <utility>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Tagging/RuleEditor.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "ui_FilterEditor.h"

using tavri::utils::tagging::ALL_RULES;
using tavri::utils::tagging::ANY_RULE;
using tavri::utils::tagging::MATCHES;
using tavri::utils::tagging::NO_RULE;

FilterEditor::FilterEditor(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::FilterEditor>()) {
  ui_->setupUi(this);
  // The mode travels as item data, so the rest of the code doesn't depend on the entries'
  // positions. Only these three lines do, and they must match the order of the entries in the
  // form.
  ui_->ruleComboBox->setItemData(0, static_cast<int>(ALL_RULES));
  ui_->ruleComboBox->setItemData(1, static_cast<int>(NO_RULE));
  ui_->ruleComboBox->setItemData(2, static_cast<int>(ANY_RULE));
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

FilterEditor::~FilterEditor() = default;

// The filter must not be null and must stay alive as long as the dialog uses it, since only the
// pointer is kept.
void FilterEditor::setFilter(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
                             tavri::utils::tagging::RuleFilter* filter) {
  filter_ = nullptr;  // filling the fields must not write to the filter
  dictionary_ = std::move(dictionary);
  // Taken before the first rule may be added below, so cancelling a filter that came without rules
  // leaves it without rules.
  backup_ = std::make_unique<tavri::utils::tagging::RuleFilter>(*filter);
  ui_->ruleListWidget->clear();
  ui_->nameLineEdit->setText(QString::fromStdString(filter->getName()));
  ui_->ruleComboBox->setCurrentIndex(ui_->ruleComboBox->findData(static_cast<int>(filter->getMode())));
  // Set before the rows are made: they hand filter_ to their editors, and on_addRuleButton_clicked
  // does nothing without it.
  filter_ = filter;
  for (std::size_t k = 0; k < filter_->getRuleCount(); ++k) insertRuleRow(k);
  if (filter_->getRuleCount() == 0) on_addRuleButton_clicked();
}

void FilterEditor::reject() {
  // Assigns into the same object, so pointers to the filter held elsewhere stay valid.
  if (filter_ && backup_) *filter_ = *backup_;
  QDialog::reject();
}

void FilterEditor::insertRuleRow(std::size_t ruleIdx) {
  auto* item = new QListWidgetItem(tr("Rule %0:").arg(ruleIdx));
  auto* editor = new RuleEditor(this);
  connect(editor, &RuleEditor::deleteRule, this, &FilterEditor::onRemoveRuleTriggered);
  item->setSizeHint(editor->sizeHint());
  editor->setRule(dictionary_, filter_, ruleIdx);
  // The item must be in the list before a widget can be set on it; the list then owns the editor.
  ui_->ruleListWidget->insertItem(static_cast<int>(ruleIdx), item);
  ui_->ruleListWidget->setItemWidget(item, editor);
}

void FilterEditor::onRemoveRuleTriggered(std::size_t ruleIdx) {
  if (!filter_) return;
  if (prompts().question(this, tr("Deleting Rule"), tr("Do you really want to delete the rule ?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  filter_->removeRule(ruleIdx);
  delete ui_->ruleListWidget->takeItem(static_cast<int>(ruleIdx));  // its editor goes with the row
  // The rows behind the removed one moved up, so their editors need new indexes. With four rules
  // and rule 1 removed, the former editors 2 and 3 get 1 and 2.
  for (int row = static_cast<int>(ruleIdx); row < ui_->ruleListWidget->count(); ++row) {
    if (auto* editor = qobject_cast<RuleEditor*>(ui_->ruleListWidget->itemWidget(ui_->ruleListWidget->item(row)))) {
      editor->setRuleIndex(static_cast<std::size_t>(row));
    }
  }
  // The list is never left empty: removing the last rule adds a new one at once.
  if (filter_->getRuleCount() == 0) on_addRuleButton_clicked();
}

void FilterEditor::on_addRuleButton_clicked() {
  if (!filter_) return;
  // Without any tag the new rule names the default filter until the user picks a target.
  const auto& tags = dictionary_->getTags();
  // The cast gives both branches the type Filter, as a tag and the default filter are otherwise of
  // different types.
  const auto& target = tags.empty() ? dictionary_->getFilter(-1) : static_cast<const tavri::utils::tagging::Filter&>(tags.front());
  insertRuleRow(filter_->addRule(MATCHES, target));
}

void FilterEditor::on_ruleComboBox_currentIndexChanged(int index) {
  // The index is -1 when no entry is selected, as when findData doesn't know the filter's mode;
  // the mode then stays as it is.
  if (!filter_ || index < 0) return;
  filter_->setMode(ui_->ruleComboBox->itemData(index).toInt());
}

void FilterEditor::on_nameLineEdit_textChanged(QString name) {
  if (!filter_) return;
  filter_->setName(name.toStdString());
}
