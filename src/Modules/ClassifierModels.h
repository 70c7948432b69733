#pragma once

#include <memory>
#include <vector>

namespace tavri::ms {
class IStorage;
class MetaInformation;
class Normalization;
class StorageObject;
}  // namespace tavri::ms

class StorageObjectComboBox;

/// What the dialogs that apply a stored classifier share: the models they offer, the class keys
/// they pass on and the model's own settings they record.
class ClassifierModels {
public:
  /// The project's LDA models, then its structural SVM models, then its SVM models.
  static std::vector<std::shared_ptr<tavri::ms::StorageObject>> of(tavri::ms::IStorage& storage);
  /// Those models in the chooser, the first one current; none without a project.
  static void offer(StorageObjectComboBox& box, const std::shared_ptr<tavri::ms::IStorage>& storage);
  /// An LDA, structural SVM or SVM model.
  static bool isModel(const tavri::ms::StorageObject& object);
  static bool isStructuralSvm(const tavri::ms::StorageObject& object);
  /// The model's top-level "NameOfClass…" and "ColorOfClass…" entries, nothing else.
  static tavri::ms::MetaInformation classKeys(const tavri::ms::StorageObject& model);
  /// The normalisation an LDA or SVM model was trained on; none for others.
  static std::shared_ptr<tavri::ms::Normalization> normalizationOf(const tavri::ms::StorageObject& model);
  /// What applying the model takes over from it, instead of the project's settings: the frame's
  /// "Tool/Parameters/Interval processing mode" goes; "Tool/Auto Parameters" gets the model's
  /// interval processing mode and normalisation name ("none" without), "Tool/Auto Input
  /// Data/NormalizationID" its normalisation's id when it has one.
  static void recordModelSettings(tavri::ms::MetaInformation& record, const tavri::ms::StorageObject& model);
};
