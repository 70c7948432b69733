/*
 * Shows one rule in two boxes and writes each choice straight back into the filter. setRule must
 * run first, for it hands over the dictionary, the filter and the position that the slots work
 * with. While filter_ is null the box slots do nothing, which lets setRule fill the boxes without
 * touching the rule. Removal is only signalled, with the position.
 */
#include "Tagging/RuleEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <utility>

#include "tavri/utils/tagging/Dictionary.h"
#include "ui_RuleEditor.h"

using tavri::utils::tagging::DOES_NOT_MATCH;
using tavri::utils::tagging::MATCHES;

RuleEditor::RuleEditor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::RuleEditor>()) {
  ui_->setupUi(this);
  // Rows 0 and 1 of the form must stand for these two types in this order; findData and itemData
  // then translate between row and type.
  ui_->typeBox->setItemData(0, static_cast<int>(MATCHES));
  ui_->typeBox->setItemData(1, static_cast<int>(DOES_NOT_MATCH));
}

RuleEditor::~RuleEditor() = default;

void RuleEditor::setRule(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
                         tavri::utils::tagging::RuleFilter* filter, std::size_t ruleIdx) {
  dictionary_ = std::move(dictionary);
  ruleIdx_ = ruleIdx;
  filter_ = nullptr;  // filling the boxes must not write to the rule
  ui_->filterBox->clear();
  for (const auto& tag : dictionary_->getTags()) {
    ui_->filterBox->addItem(QString::fromStdString(tag.getName()), static_cast<int>(tag.getId()));
  }
  for (const auto& other : dictionary_->getRuleFilters()) {
    // A filter is not offered as its own target.
    if (other.getId() == filter->getId()) continue;
    ui_->filterBox->addItem(QString::fromStdString(other.getName()), static_cast<int>(other.getId()));
  }
  filter_ = filter;
  ui_->typeBox->setCurrentIndex(ui_->typeBox->findData(static_cast<int>(filter_->getRuleType(ruleIdx_))));
  // A target that is gone has no entry: the box shows none until the user picks one, and the
  // rule keeps its old target meanwhile.
  ui_->filterBox->setCurrentIndex(ui_->filterBox->findData(static_cast<int>(filter_->getRuleFilter(ruleIdx_).getId())));
}

void RuleEditor::on_typeBox_currentIndexChanged(int index) {
  // Index -1 means that the box shows no entry, so there is no data to store.
  if (!filter_ || index < 0) return;
  filter_->setRuleType(ruleIdx_, ui_->typeBox->itemData(index).toInt());
}

void RuleEditor::on_filterBox_currentIndexChanged(int index) {
  if (!filter_ || index < 0) return;
  filter_->setRuleFilter(ruleIdx_, dictionary_->getFilter(ui_->filterBox->itemData(index).toInt()));
}

void RuleEditor::on_removeButton_clicked() { Q_EMIT deleteRule(ruleIdx_); }
