#include "Tagging/DictionaryEditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "Common/ActionDelegate.h"
#include "Common/FileDialogs.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Tagging/DictionaryFile.h"
#include "Tagging/FilterEditor.h"
#include "Tagging/ListFrame.h"
#include "Tagging/findFilter.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace {

QToolButton* dictionaryEditorToolButton(QWidget* parent, const char* name, const char* icon, const QString& toolTip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(QIcon(icon));
  button->setToolTip(toolTip);
  button->setText("...");
  return button;
}

// One column: its header, then the list and its add button in a white frame.
QVBoxLayout* dictionaryEditorColumn(QWidget* parent, const char* names[7], const QString& title, QListWidget*& list,
                                    QToolButton* addButton) {
  auto* column = new QVBoxLayout();
  column->setObjectName(names[0]);
  column->setSpacing(0);
  auto* header = new QHBoxLayout();
  header->setObjectName(names[1]);
  header->setSpacing(0);
  auto* label = new QLabel(title, parent);
  label->setObjectName(names[2]);
  header->addWidget(label);
  column->addLayout(header);
  const char* const frameNames[4] = {names[3], names[4], names[5], names[6]};
  const ListFrame frame = createListFrame(parent, "background-color: #FFFFFF", frameNames, addButton);
  list = frame.list;
  column->addWidget(frame.frame);
  return column;
}

// Names may hold markup characters: the boxes show them as typed.
QMessageBox::StandardButton dictionaryEditorAsk(QWidget* parent, const QString& title, const QString& text) {
  return prompts().ask(parent, {QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::NoButton, {}, Qt::PlainText});
}

}  // namespace

DictionaryEditor::DictionaryEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("DictionaryEditor");
  setWindowTitle(tr("Manage Tags and Filters"));
  resize(615, 257);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName("verticalLayout_3");
  auto* topRow = new QHBoxLayout();
  topRow->setObjectName("horizontalLayout_3");
  topRow->addWidget(dictionaryEditorToolButton(this, "importButton", ":/Menus/Import", tr("Import tags and filters")));
  topRow->addWidget(dictionaryEditorToolButton(this, "exportButton", ":/Menus/Export", tr("Export tags and filters")));
  topRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  outer->addLayout(topRow);
  auto* columns = new QHBoxLayout();
  columns->setObjectName("horizontalLayout_4");
  const char* tagNames[7] = {"tagsLayout", "horizontalLayout_5", "label", "frame", "verticalLayout_5",
                             "tagListWidget", "horizontalLayout"};
  columns->addLayout(dictionaryEditorColumn(
      this, tagNames, tr("Available Tags"), tagListWidget_,
      dictionaryEditorToolButton(this, "addTagButton", ":/Toolbars/Plus", tr("Add new tag"))));
  const char* filterNames[7] = {"filtersLayout", "horizontalLayout_6", "label_2", "frame_2", "verticalLayout",
                                "filterListWidget", "horizontalLayout_2"};
  columns->addLayout(dictionaryEditorColumn(
      this, filterNames, tr("Available Filters"), filterListWidget_,
      dictionaryEditorToolButton(this, "addFilterButton", ":/Toolbars/Plus", tr("Add new filter"))));
  outer->addLayout(columns);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttonBox->setObjectName("buttonBox");
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttonBox);

  tagActionDelegate_ = new ActionDelegate(this);
  auto* removeTag = new QAction(QIcon(":/Menus/Delete"), "Delete tag", this);
  tagActionDelegate_->addAction(removeTag);
  tagListWidget_->setItemDelegate(tagActionDelegate_);
  filterActionDelegate_ = new ActionDelegate(this);
  auto* editFilter = new QAction(QIcon(":/Menus/Edit"), "Edit Filter", this);
  auto* removeFilter = new QAction(QIcon(":/Menus/Delete"), "Delete Filter", this);
  filterActionDelegate_->addAction(editFilter);
  filterActionDelegate_->addAction(removeFilter);
  filterListWidget_->setItemDelegate(filterActionDelegate_);
  connect(removeTag, &QAction::triggered, this, &DictionaryEditor::onRemoveTagTriggered);
  connect(editFilter, &QAction::triggered, this, &DictionaryEditor::onEditFilterTriggered);
  connect(removeFilter, &QAction::triggered, this, &DictionaryEditor::onRemoveFilterTriggered);
  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

DictionaryEditor::~DictionaryEditor() = default;

QListWidgetItem* DictionaryEditor::appendRow(QListWidget* list, const QString& name, int id) {
  auto* item = new QListWidgetItem(name);
  item->setData(Qt::UserRole, id);
  list->addItem(item);
  return item;
}

void DictionaryEditor::setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary) {
  dictionary_ = std::move(dictionary);
  const QSignalBlocker tagBlocker(tagListWidget_);
  const QSignalBlocker filterBlocker(filterListWidget_);
  tagListWidget_->clear();
  filterListWidget_->clear();
  if (!dictionary_) return;
  for (const auto& tag : dictionary_->getTags()) {
    appendRow(tagListWidget_, QString::fromStdString(tag.getName()), tag.getId());
  }
  for (const auto& filter : dictionary_->getRuleFilters()) {
    appendRow(filterListWidget_, QString::fromStdString(filter.getName()), filter.getId());
  }
}

void DictionaryEditor::on_addTagButton_clicked() {
  if (!dictionary_) return;
  const auto& tag = dictionary_->addTag("New");
  auto* item = appendRow(tagListWidget_, "New", tag.getId());
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tagListWidget_->setCurrentItem(item);
  tagListWidget_->editItem(item);
}

void DictionaryEditor::on_tagListWidget_doubleClicked(QModelIndex index) {
  QListWidgetItem* item = tagListWidget_->item(index.row());
  if (!item) return;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tagListWidget_->editItem(item);
}

void DictionaryEditor::renameFromRow(QListWidgetItem* item) {
  if (!dictionary_ || !item) return;
  if (auto* filter = findFilter(*dictionary_, item->data(Qt::UserRole).toInt())) {
    filter->setName(item->text().toStdString());
  }
}

void DictionaryEditor::on_tagListWidget_itemChanged(QListWidgetItem* item) { renameFromRow(item); }

void DictionaryEditor::removeFromList(QListWidget* list, ActionDelegate* delegate, const QString& title,
                                      const QString& question) {
  const QPersistentModelIndex index = delegate->clickedIndex();
  if (!dictionary_ || !index.isValid()) return;
  const auto& filter = dictionary_->getFilter(index.data(Qt::UserRole).toInt());
  if (dictionaryEditorAsk(this, title, question.arg(QString::fromStdString(filter.getName()))) !=
      QMessageBox::Yes) {
    return;
  }
  dictionary_->removeFilter(filter);
  delete list->takeItem(index.row());
}

void DictionaryEditor::onRemoveTagTriggered() {
  removeFromList(tagListWidget_, tagActionDelegate_, tr("Deleting Tag"), tr("Do you really want to delete the tag %0?"));
}

void DictionaryEditor::on_addFilterButton_clicked() {
  if (!dictionary_) return;
  auto& filter = dictionary_->addRuleFilter("New");
  FilterEditor editor(this);
  editor.setFilter(dictionary_, &filter);
  if (prompts().exec(editor) == QDialog::Accepted) {
    auto* item = appendRow(filterListWidget_, QString::fromStdString(filter.getName()), filter.getId());
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  } else {
    dictionary_->removeFilter(filter);  // its id stays used
  }
}

void DictionaryEditor::on_filterListWidget_doubleClicked(QModelIndex index) {
  QListWidgetItem* item = filterListWidget_->item(index.row());
  if (!item) return;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  filterListWidget_->editItem(item);
}

void DictionaryEditor::on_filterListWidget_itemChanged(QListWidgetItem* item) { renameFromRow(item); }

void DictionaryEditor::onRemoveFilterTriggered() {
  removeFromList(filterListWidget_, filterActionDelegate_, tr("Deleting Filter"),
                 tr("Do you really want to delete the filter %0?"));
}

void DictionaryEditor::onEditFilterTriggered() {
  const QPersistentModelIndex index = filterActionDelegate_->clickedIndex();
  if (!dictionary_ || !index.isValid()) return;
  const std::int32_t id = index.data(Qt::UserRole).toInt();
  tavri::utils::tagging::RuleFilter* filter = nullptr;
  for (auto& candidate : dictionary_->getRuleFilters()) {
    if (candidate.hasId(id)) filter = &candidate;
  }
  if (!filter) return;
  FilterEditor editor(this);
  editor.setFilter(dictionary_, filter);
  prompts().exec(editor);
  if (QListWidgetItem* item = filterListWidget_->item(index.row())) {
    item->setText(QString::fromStdString(filter->getName()));
  }
}

void DictionaryEditor::showFileError(const QString& title, const QString& text) {
  showErrorBox(this, QMessageBox::Warning, title, text, QMessageBox::Ok, Qt::PlainText);
}

void DictionaryEditor::on_exportButton_clicked() {
  const QString fileName =
      getSaveFileNameWithLastDir(this, tr("Save as"), QString(), QString(), tr("Dictionary File (*.dict)"));
  if (!fileName.isEmpty()) exportFile(fileName);
}

void DictionaryEditor::exportFile(const QString& fileName) {
  if (!dictionary_) return;
  try {
    writeDictionaryFile(*dictionary_, fileName.toStdString());
  } catch (const std::exception& e) {
    showFileError(tr("Export tags and filters"),
                  tr("The file %1 cannot be written: %2").arg(fileName, QString::fromLocal8Bit(e.what())));
  }
}

void DictionaryEditor::on_importButton_clicked() {
  const QString fileName = getOpenFileNameWithLastDir(this, tr("Open"), QString(), tr("Dictionary File (*.dict)"));
  if (!fileName.isEmpty()) importFile(fileName);
}

void DictionaryEditor::importFile(const QString& fileName) {
  if (!dictionary_) return;
  std::unique_ptr<tavri::utils::tagging::Dictionary> file;
  try {
    file = readDictionaryFile(fileName.toStdString());
  } catch (const std::exception& e) {
    showFileError(tr("Import tags and filters"),
                  tr("The file %1 cannot be read: %2").arg(fileName, QString::fromLocal8Bit(e.what())));
    return;
  }
  std::map<std::int32_t, std::int32_t> newIds;
  for (const auto& tag : file->getTags()) newIds[tag.getId()] = dictionary_->addTag(tag.getName()).getId();
  std::vector<tavri::utils::tagging::RuleFilter*> addedFilters;
  for (const auto& filter : file->getRuleFilters()) {
    auto& added = dictionary_->addRuleFilter(filter.getName());
    added.setMode(filter.getMode());
    newIds[filter.getId()] = added.getId();
    addedFilters.push_back(&added);
  }
  // Every filter exists before the first rule, so rules may name filters later in the file. A
  // target the file lacks maps to nothing and becomes the default filter.
  auto added = addedFilters.begin();
  for (const auto& filter : file->getRuleFilters()) {
    for (std::size_t k = 0; k < filter.getRuleCount(); ++k) {
      const auto target = newIds.find(filter.getRuleFilter(k).getId());
      const std::int32_t targetId = target == newIds.end() ? -1 : target->second;
      (*added)->addRule(filter.getRuleType(k), dictionary_->getFilter(targetId));
    }
    ++added;
  }
  setDictionary(dictionary_);
}
