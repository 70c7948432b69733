#include "Tagging/FilterEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Tagging/ListFrame.h"
#include "Tagging/RuleEditor.h"
#include "tavri/utils/tagging/Dictionary.h"

using tavri::utils::tagging::ALL_RULES;
using tavri::utils::tagging::ANY_RULE;
using tavri::utils::tagging::MATCHES;
using tavri::utils::tagging::NO_RULE;

FilterEditor::FilterEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("FilterEditor");
  setWindowTitle(tr("Edit Filter"));
  resize(392, 258);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName("verticalLayout");
  outer->setSpacing(2);
  auto* nameRow = new QHBoxLayout();
  nameRow->setObjectName("horizontalLayout_3");
  auto* nameLabel = new QLabel(tr("Name"), this);
  nameLabel->setObjectName("label_2");
  nameRow->addWidget(nameLabel);
  nameLineEdit_ = new QLineEdit(this);
  nameLineEdit_->setObjectName("nameLineEdit");
  nameRow->addWidget(nameLineEdit_);
  outer->addLayout(nameRow);
  auto* modeRow = new QHBoxLayout();
  modeRow->setObjectName("horizontalLayout_2");
  auto margins = modeRow->contentsMargins();
  margins.setBottom(0);
  modeRow->setContentsMargins(margins);
  auto* modeLabel = new QLabel(tr("Filter when "), this);
  modeLabel->setObjectName("label");
  modeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  modeRow->addWidget(modeLabel);
  ruleComboBox_ = new QComboBox(this);
  ruleComboBox_->setObjectName("ruleComboBox");
  ruleComboBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ruleComboBox_->addItem(tr("all rules apply"), static_cast<int>(ALL_RULES));
  ruleComboBox_->addItem(tr("no rule applies"), static_cast<int>(NO_RULE));
  ruleComboBox_->addItem(tr("at least one of the rules applies"), static_cast<int>(ANY_RULE));
  modeRow->addWidget(ruleComboBox_);
  outer->addLayout(modeRow);
  addRuleButton_ = new QToolButton(this);
  addRuleButton_->setObjectName("addRuleButton");
  addRuleButton_->setIcon(QIcon(":/Toolbars/Plus"));
  addRuleButton_->setToolTip(tr("Add new filter rule"));
  addRuleButton_->setText("...");
  const char* const names[4] = {"frame", "verticalLayout_2", "ruleListWidget", "horizontalLayout"};
  const ListFrame frame = createListFrame(this, "QFrame{ background-color: #FFFFFF }", names, addRuleButton_);
  ruleListWidget_ = frame.list;
  outer->addWidget(frame.frame);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttonBox->setObjectName("buttonBox");
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &FilterEditor::reject);
  outer->addWidget(buttonBox);
  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

FilterEditor::~FilterEditor() = default;

void FilterEditor::setFilter(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
                             tavri::utils::tagging::RuleFilter* filter) {
  filter_ = nullptr;  // filling the fields must not write to the filter
  dictionary_ = std::move(dictionary);
  backup_ = std::make_unique<tavri::utils::tagging::RuleFilter>(*filter);
  ruleListWidget_->clear();
  nameLineEdit_->setText(QString::fromStdString(filter->getName()));
  ruleComboBox_->setCurrentIndex(ruleComboBox_->findData(static_cast<int>(filter->getMode())));
  filter_ = filter;
  for (std::size_t k = 0; k < filter_->getRuleCount(); ++k) insertRuleRow(k);
  if (filter_->getRuleCount() == 0) on_addRuleButton_clicked();
}

void FilterEditor::reject() {
  if (filter_ && backup_) *filter_ = *backup_;
  QDialog::reject();
}

void FilterEditor::insertRuleRow(std::size_t ruleIdx) {
  auto* item = new QListWidgetItem(tr("Rule %0:").arg(ruleIdx));
  auto* editor = new RuleEditor(this);
  connect(editor, &RuleEditor::deleteRule, this, &FilterEditor::onRemoveRuleTriggered);
  item->setSizeHint(editor->sizeHint());
  editor->setRule(dictionary_, filter_, ruleIdx);
  ruleListWidget_->insertItem(static_cast<int>(ruleIdx), item);
  ruleListWidget_->setItemWidget(item, editor);
}

void FilterEditor::onRemoveRuleTriggered(std::size_t ruleIdx) {
  if (!filter_) return;
  if (prompts().question(this, tr("Deleting Rule"), tr("Do you really want to delete the rule ?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  filter_->removeRule(ruleIdx);
  delete ruleListWidget_->takeItem(static_cast<int>(ruleIdx));  // its editor goes with the row
  for (int row = static_cast<int>(ruleIdx); row < ruleListWidget_->count(); ++row) {
    if (auto* editor = qobject_cast<RuleEditor*>(ruleListWidget_->itemWidget(ruleListWidget_->item(row)))) {
      editor->setRuleIndex(static_cast<std::size_t>(row));
    }
  }
  if (filter_->getRuleCount() == 0) on_addRuleButton_clicked();
}

void FilterEditor::on_addRuleButton_clicked() {
  if (!filter_) return;
  // Without any tag the new rule names the default filter until the user picks a target.
  const auto& tags = dictionary_->getTags();
  const auto& target = tags.empty() ? dictionary_->getFilter(-1) : static_cast<const tavri::utils::tagging::Filter&>(tags.front());
  insertRuleRow(filter_->addRule(MATCHES, target));
}

void FilterEditor::on_ruleComboBox_currentIndexChanged(int index) {
  if (!filter_ || index < 0) return;
  filter_->setMode(ruleComboBox_->itemData(index).toInt());
}

void FilterEditor::on_nameLineEdit_textChanged(QString name) {
  if (!filter_) return;
  filter_->setName(name.toStdString());
}
