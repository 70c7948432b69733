/*
 * Serves dialogs that apply a stored classifier. It lists the models of a project, fills a chooser
 * with them, and reads from a chosen model the class entries and settings that go into a task's
 * record. The functions work on their arguments alone and keep no state between calls.
 */
#include "src/Modules/ClassifierModels.h"

#include <string>

#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"

std::vector<std::shared_ptr<tavri::ms::StorageObject>> ClassifierModels::of(tavri::ms::IStorage& storage) {
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> models;
  for (const auto& model : storage.getLdaModels()) models.push_back(model);
  for (const auto& model : storage.getStructuralSvmModels()) models.push_back(model);
  for (const auto& model : storage.getSvmModels()) models.push_back(model);
  return models;
}

void ClassifierModels::offer(StorageObjectComboBox& box, const std::shared_ptr<tavri::ms::IStorage>& storage) {
  if (!storage) {
    // Without a project the box is emptied, so models of a project closed earlier cannot stay
    // selectable.
    box.setObjects({}, nullptr);
    return;
  }
  const auto models = of(*storage);
  box.setObjects(tavri::ms::StorageObjectPtrList(models.begin(), models.end()), nullptr);
  box.setCurrentIndex(0);
}

bool ClassifierModels::isModel(const tavri::ms::StorageObject& object) {
  const std::string& type = object.getType();
  return type == "LdaModel" || type == "StructuralSvmModel" || type == "SvmModel";
}

bool ClassifierModels::isStructuralSvm(const tavri::ms::StorageObject& object) {
  return object.getType() == "StructuralSvmModel";
}

tavri::ms::MetaInformation ClassifierModels::classKeys(const tavri::ms::StorageObject& model) {
  tavri::ms::MetaInformation record;
  for (const std::string& key : model.getMetaKeys()) {
    // rfind with start position 0 can match just at the beginning, which makes it a prefix test:
    // "NameOfClass2" passes, "MyNameOfClass2" does not.
    if (key.rfind("NameOfClass", 0) == 0 || key.rfind("ColorOfClass", 0) == 0) {
      record.setValue(key, model.getMetaValue(key));
    }
  }
  return record;
}

std::shared_ptr<tavri::ms::Normalization> ClassifierModels::normalizationOf(const tavri::ms::StorageObject& model) {
  if (const auto* lda = dynamic_cast<const tavri::ms::LdaModel*>(&model)) return lda->getNormalization();
  if (const auto* svm = dynamic_cast<const tavri::ms::SvmModel*>(&model)) return svm->getNormalization();
  return nullptr;
}

void ClassifierModels::recordModelSettings(tavri::ms::MetaInformation& record, const tavri::ms::StorageObject& model) {
  const auto normalization = normalizationOf(model);
  const std::string path = record.getPath();
  // The keys below are written from the record's top level, so its current path is set aside here
  // and put back at the end. The caller can go on writing in the group it had entered.
  record.setPath("");
  record.removeValue("Tool/Parameters/Interval processing mode");
  if (normalization) record.setValue("Tool/Auto Input Data/NormalizationID", normalization->getId());
  record.setValue("Tool/Auto Parameters/Interval processing mode",
                  model.getMetaValue("Tool/Parameters/Interval processing mode"));
  // A model without a normalisation is recorded as "none" and gets no NormalizationID.
  record.setValue("Tool/Auto Parameters/Normalization", normalization ? normalization->getName().toString() : "none");
  record.setPath(path);
}
