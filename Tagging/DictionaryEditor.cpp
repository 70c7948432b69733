/*
 * Shows a dictionary's tags and filters in two lists and writes each edit straight into the shared
 * dictionary. The link between a row and its entry is the id kept under Qt::UserRole, so handlers
 * look entries up by id and not by position or name. setDictionary must run first: without a
 * dictionary the handlers that edit, import or export return early. Edited item texts flow back
 * through the itemChanged slots, deletions go through the delegates' actions after a question, and
 * an import ends by filling both lists anew.
 */
#include "Tagging/DictionaryEditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>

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
#include "Tagging/findFilter.h"
#include "tavri/utils/tagging/Dictionary.h"
#include "ui_DictionaryEditor.h"

namespace {

// Names may hold markup characters: the boxes show them as typed.
QMessageBox::StandardButton dictionaryEditorAsk(QWidget* parent, const QString& title, const QString& text) {
  return prompts().ask(parent, {QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::NoButton, {}, Qt::PlainText});
}

}  // namespace

// setupUi comes first because it creates the lists and connects the on_..._ slots by name; the
// delegates' actions have no such names and are connected by hand. Each list gets its own
// delegate, so that clickedIndex() of one can't refer to a row of the other. A view doesn't own
// its delegate, so the dialog is the parent of both.
DictionaryEditor::DictionaryEditor(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DictionaryEditor>()) {
  ui_->setupUi(this);
  tagActionDelegate_ = new ActionDelegate(this);
  auto* removeTag = new QAction(QIcon(":/Menus/Delete"), "Delete tag", this);
  tagActionDelegate_->addAction(removeTag);
  ui_->tagListWidget->setItemDelegate(tagActionDelegate_);
  filterActionDelegate_ = new ActionDelegate(this);
  auto* editFilter = new QAction(QIcon(":/Menus/Edit"), "Edit Filter", this);
  auto* removeFilter = new QAction(QIcon(":/Menus/Delete"), "Delete Filter", this);
  filterActionDelegate_->addAction(editFilter);
  filterActionDelegate_->addAction(removeFilter);
  ui_->filterListWidget->setItemDelegate(filterActionDelegate_);
  connect(removeTag, &QAction::triggered, this, &DictionaryEditor::onRemoveTagTriggered);
  connect(editFilter, &QAction::triggered, this, &DictionaryEditor::onEditFilterTriggered);
  connect(removeFilter, &QAction::triggered, this, &DictionaryEditor::onRemoveFilterTriggered);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
DictionaryEditor::~DictionaryEditor() = default;

// The id is stored before the item joins the list, so a change signal from the list never meets a
// row without one.
QListWidgetItem* DictionaryEditor::appendRow(QListWidget* list, const QString& name, int id) {
  auto* item = new QListWidgetItem(name);
  item->setData(Qt::UserRole, id);
  list->addItem(item);
  return item;
}

void DictionaryEditor::setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary) {
  dictionary_ = std::move(dictionary);
  // Until return the lists emit nothing, so clearing and filling them can't reach the slots that
  // write names back. A null dictionary leaves both lists empty.
  const QSignalBlocker tagBlocker(ui_->tagListWidget);
  const QSignalBlocker filterBlocker(ui_->filterListWidget);
  ui_->tagListWidget->clear();
  ui_->filterListWidget->clear();
  if (!dictionary_) return;
  for (const auto& tag : dictionary_->getTags()) {
    appendRow(ui_->tagListWidget, QString::fromStdString(tag.getName()), tag.getId());
  }
  for (const auto& filter : dictionary_->getRuleFilters()) {
    appendRow(ui_->filterListWidget, QString::fromStdString(filter.getName()), filter.getId());
  }
}

void DictionaryEditor::on_addTagButton_clicked() {
  if (!dictionary_) return;
  // The dictionary's entry comes first because the row needs its id. The tag exists from here on,
  // even if the user leaves the name "New" as it is.
  const auto& tag = dictionary_->addTag("New");
  auto* item = appendRow(ui_->tagListWidget, "New", tag.getId());
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  ui_->tagListWidget->setCurrentItem(item);
  ui_->tagListWidget->editItem(item);
}

void DictionaryEditor::on_tagListWidget_doubleClicked(QModelIndex index) {
  QListWidgetItem* item = ui_->tagListWidget->item(index.row());
  if (!item) return;
  // Items aren't editable by default, and editItem would then open no editor. Changing the flags
  // also emits itemChanged, which merely writes the unchanged name back.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  ui_->tagListWidget->editItem(item);
}

// Serves both lists, as tags and filters are found by the same id lookup. itemChanged fires for
// changes other than the text too, so this must stay harmless when the name is the same. An id
// that finds nothing changes nothing.
void DictionaryEditor::renameFromRow(QListWidgetItem* item) {
  if (!dictionary_ || !item) return;
  if (auto* filter = findFilter(*dictionary_, item->data(Qt::UserRole).toInt())) {
    filter->setName(item->text().toStdString());
  }
}

void DictionaryEditor::on_tagListWidget_itemChanged(QListWidgetItem* item) { renameFromRow(item); }

void DictionaryEditor::removeFromList(QListWidget* list, ActionDelegate* delegate, const QString& title,
                                      const QString& question) {
  // The question box runs an event loop; a persistent index follows its row if the list changes
  // meanwhile, where a plain one could go stale.
  const QPersistentModelIndex index = delegate->clickedIndex();
  if (!dictionary_ || !index.isValid()) return;
  const auto& filter = dictionary_->getFilter(index.data(Qt::UserRole).toInt());
  if (dictionaryEditorAsk(this, title, question.arg(QString::fromStdString(filter.getName()))) !=
      QMessageBox::Yes) {
    return;
  }
  // The name was read for the question before this call, and the reference isn't used after it.
  // takeItem hands the row over to the caller, hence the delete.
  dictionary_->removeFilter(filter);
  delete list->takeItem(index.row());
}

void DictionaryEditor::onRemoveTagTriggered() {
  removeFromList(ui_->tagListWidget, tagActionDelegate_, tr("Deleting Tag"),
                 tr("Do you really want to delete the tag %0?"));
}

void DictionaryEditor::on_addFilterButton_clicked() {
  if (!dictionary_) return;
  // The filter is added before its editor opens, since FilterEditor works on a filter that is
  // already in the dictionary. The list gets its row only on acceptance, with the name chosen
  // there; otherwise the filter is taken out again.
  auto& filter = dictionary_->addRuleFilter("New");
  FilterEditor editor(this);
  editor.setFilter(dictionary_, &filter);
  if (prompts().exec(editor) == QDialog::Accepted) {
    auto* item = appendRow(ui_->filterListWidget, QString::fromStdString(filter.getName()), filter.getId());
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  } else {
    dictionary_->removeFilter(filter);  // its id stays used
  }
}

void DictionaryEditor::on_filterListWidget_doubleClicked(QModelIndex index) {
  QListWidgetItem* item = ui_->filterListWidget->item(index.row());
  if (!item) return;
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  ui_->filterListWidget->editItem(item);
}

void DictionaryEditor::on_filterListWidget_itemChanged(QListWidgetItem* item) { renameFromRow(item); }

void DictionaryEditor::onRemoveFilterTriggered() {
  removeFromList(ui_->filterListWidget, filterActionDelegate_, tr("Deleting Filter"),
                 tr("Do you really want to delete the filter %0?"));
}

void DictionaryEditor::onEditFilterTriggered() {
  const QPersistentModelIndex index = filterActionDelegate_->clickedIndex();
  if (!dictionary_ || !index.isValid()) return;
  const std::int32_t id = index.data(Qt::UserRole).toInt();
  // FilterEditor needs a changeable RuleFilter, so the rule filters are searched for the row's id.
  tavri::utils::tagging::RuleFilter* filter = nullptr;
  for (auto& candidate : dictionary_->getRuleFilters()) {
    if (candidate.hasId(id)) filter = &candidate;
  }
  if (!filter) return;
  FilterEditor editor(this);
  editor.setFilter(dictionary_, filter);
  prompts().exec(editor);
  // The dialog's result doesn't matter: a cancelled editor has restored the filter, so its name is
  // right either way. The row is fetched again in case it went away while the dialog was open.
  if (QListWidgetItem* item = ui_->filterListWidget->item(index.row())) {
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
    // Both values go into one arg call, so a "%2" within the file name isn't taken for a
    // placeholder. The reason can be a system message in the local encoding.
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
  // The file is read into a dictionary of its own, so a failure returns before the open one has
  // been touched.
  std::unique_ptr<tavri::utils::tagging::Dictionary> file;
  try {
    file = readDictionaryFile(fileName.toStdString());
  } catch (const std::exception& e) {
    showFileError(tr("Import tags and filters"),
                  tr("The file %1 cannot be read: %2").arg(fileName, QString::fromLocal8Bit(e.what())));
    return;
  }
  // Maps ids of the file to ids in this dictionary, for tags and filters together, because a rule
  // can name either. If the file's tag 3 is added as 12, a rule on 3 is later written with target
  // 12.
  std::map<std::int32_t, std::int32_t> newIds;
  for (const auto& tag : file->getTags()) newIds[tag.getId()] = dictionary_->addTag(tag.getName()).getId();
  std::vector<tavri::utils::tagging::RuleFilter*> addedFilters;
  for (const auto& filter : file->getRuleFilters()) {
    auto& added = dictionary_->addRuleFilter(filter.getName());
    added.setMode(filter.getMode());
    newIds[filter.getId()] = added.getId();
    // The pointers are used after further filters have been added, so this relies on addRuleFilter
    // leaving earlier filters where they are.
    addedFilters.push_back(&added);
  }
  // Every filter exists before the first rule, so rules may name filters later in the file. A
  // target the file lacks maps to nothing and becomes the default filter.
  auto added = addedFilters.begin();
  // Runs over the file's filters in the same order as the first pass, so `added` always points to
  // the counterpart of `filter`; the two must advance together.
  for (const auto& filter : file->getRuleFilters()) {
    for (std::size_t k = 0; k < filter.getRuleCount(); ++k) {
      const auto target = newIds.find(filter.getRuleFilter(k).getId());
      const std::int32_t targetId = target == newIds.end() ? -1 : target->second;
      (*added)->addRule(filter.getRuleType(k), dictionary_->getFilter(targetId));
    }
    ++added;
  }
  // Passes the same dictionary again just to rebuild both lists with the new entries.
  setDictionary(dictionary_);
}
