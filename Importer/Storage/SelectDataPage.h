#pragma once

#include <QString>
#include <QWizardPage>

#include <memory>
#include <string>
#include <vector>

#include "Storage/StorageObjectMetaTypes.h"
#include "tavri/ms/MzRange.h"  // the intervals a model is tested with

class QStandardItemModel;
class StorageObjectListWidget;

namespace tavri::ms {
class IStorage;
class LdaModel;
class MzRange;
class Normalization;
class SvmModel;
class ComponentAnalysis;
}  // namespace tavri::ms

namespace Ui {
class SelectDataPage;
}

/// The project-to-project wizard's object page: lists the source project's classification
/// models and m/z interval lists with check boxes, and copies the checked ones into the target
/// project on Next, each after testing that it fits the target's mass axis and normalisations.
class SelectDataPage : public QWizardPage {
  Q_OBJECT

public:
  explicit SelectDataPage(QWidget* parent = nullptr);
  ~SelectDataPage() override;

  void setTargetStorage(std::shared_ptr<tavri::ms::IStorage> storage);
  bool isComplete() const override;
  /// Copies the checked objects; true when at least one was copied.
  bool validatePage() override;

  StorageObjectListWidget* getObjectList() const;

public Q_SLOTS:
  void setStorage(std::shared_ptr<tavri::ms::IStorage> storage);
  void on_filterComboBox_currentIndexChanged(int index);
  void on_searchBox_textChanged(QString text);
  void on_sortByBox_currentIndexChanged(int index);

private:
  /// The target normalisation a model was made with (none for "none") and the name it was read under.
  struct TargetNormalization {
    std::string name;
    std::shared_ptr<tavri::ms::Normalization> normalization;
  };

  void rebuildFilterBox();
  bool findModelNormalization(const tavri::ms::StorageObject& model, TargetNormalization& result);
  /// The model's normalisation and intervals fit the target; false after the error box.
  bool checkModel(const tavri::ms::StorageObject& model, const tavri::ms::MzRange::Range& intervals,
                  TargetNormalization& normalization);
  bool copyLdaModel(const tavri::ms::LdaModel& model);
  bool copySvmModel(const tavri::ms::SvmModel& model);
  bool copyPlainRange(const tavri::ms::MzRange& range);
  bool copyBoundRange(const tavri::ms::MzRange& range);
  /// The copy of a model's component analysis in the target; null after an error box.
  std::shared_ptr<tavri::ms::ComponentAnalysis> copyComponentAnalysis(const tavri::ms::ComponentAnalysis& analysis,
                                                                      const std::string& modelName);
  /// The source's meta information but its "type" and "Tags", which name the source's tag dictionary.
  void copyMetaInformation(const tavri::ms::StorageObject& source, tavri::ms::StorageObject& copy);
  void setModelNormalizationKeys(tavri::ms::StorageObject& copy, const TargetNormalization& normalization);

  std::unique_ptr<Ui::SelectDataPage> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::IStorage> targetStorage_;
  std::vector<double> targetMassAxis_;

  QStandardItemModel* filterItems_;
};
