#include "Tagging/DictionaryEditor.h"

#include <utility>

#include "Common/WindowFlags.h"

DictionaryEditor::DictionaryEditor(QWidget* parent) : QDialog(parent) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

DictionaryEditor::~DictionaryEditor() = default;

void DictionaryEditor::setDictionary(std::shared_ptr<StorageDictionary> dictionary) {
  dictionary_ = std::move(dictionary);
}
