#include "Tagging/RuleEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "tavri/utils/tagging/Dictionary.h"

using tavri::utils::tagging::DOES_NOT_MATCH;
using tavri::utils::tagging::MATCHES;

RuleEditor::RuleEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("RuleEditor");
  resize(349, 26);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName("verticalLayout");
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  row->setObjectName("horizontalLayout");
  row->setSpacing(2);
  row->setContentsMargins(row->contentsMargins().left(), 2, 0, 2);
  typeBox_ = new QComboBox(this);
  typeBox_->setObjectName("typeBox");
  typeBox_->addItem("DOES MATCH", static_cast<int>(MATCHES));
  typeBox_->addItem("DOES NOT MATCH", static_cast<int>(DOES_NOT_MATCH));
  typeBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(typeBox_);
  auto* label = new QLabel("->", this);
  label->setObjectName("label");
  label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  row->addWidget(label);
  filterBox_ = new QComboBox(this);
  filterBox_->setObjectName("filterBox");
  filterBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(filterBox_);
  removeButton_ = new QToolButton(this);
  removeButton_->setObjectName("removeButton");
  removeButton_->setIcon(QIcon(":/Toolbars/ClearText"));
  removeButton_->setToolTip(tr("Delete Rule"));
  row->addWidget(removeButton_);
  outer->addLayout(row);
  QMetaObject::connectSlotsByName(this);
}

RuleEditor::~RuleEditor() = default;

void RuleEditor::setRule(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary,
                         tavri::utils::tagging::RuleFilter* filter, std::size_t ruleIdx) {
  dictionary_ = std::move(dictionary);
  ruleIdx_ = ruleIdx;
  filter_ = nullptr;  // filling the boxes must not write to the rule
  filterBox_->clear();
  for (const auto& tag : dictionary_->getTags()) {
    filterBox_->addItem(QString::fromStdString(tag.getName()), static_cast<int>(tag.getId()));
  }
  for (const auto& other : dictionary_->getRuleFilters()) {
    if (other.getId() == filter->getId()) continue;
    filterBox_->addItem(QString::fromStdString(other.getName()), static_cast<int>(other.getId()));
  }
  filter_ = filter;
  typeBox_->setCurrentIndex(typeBox_->findData(static_cast<int>(filter_->getRuleType(ruleIdx_))));
  // A target that is gone has no entry: the box shows none until the user picks one, and the
  // rule keeps its old target meanwhile.
  filterBox_->setCurrentIndex(filterBox_->findData(static_cast<int>(filter_->getRuleFilter(ruleIdx_).getId())));
}

void RuleEditor::on_typeBox_currentIndexChanged(int index) {
  if (!filter_ || index < 0) return;
  filter_->setRuleType(ruleIdx_, typeBox_->itemData(index).toInt());
}

void RuleEditor::on_filterBox_currentIndexChanged(int index) {
  if (!filter_ || index < 0) return;
  filter_->setRuleFilter(ruleIdx_, dictionary_->getFilter(filterBox_->itemData(index).toInt()));
}

void RuleEditor::on_removeButton_clicked() { Q_EMIT deleteRule(ruleIdx_); }
