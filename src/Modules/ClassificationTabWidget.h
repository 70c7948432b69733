#pragma once

#include <QString>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace tavri {
class Callback;
}  // namespace tavri
namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms
namespace Ui {
class ClassificationTabWidget;
}
class ClassCreationTabWidget;
class QAbstractItemModel;
class RegionTreeWidget;
class TavriLabModel;

/// The region sets of one classification pipeline run, one tab each: the classes to train on
/// ("Training"), per class the regions to validate the model on ("Validation", named and
/// coloured like the training classes) and the regions to classify ("Classification").
class ClassificationTabWidget : public QTabWidget {
  Q_OBJECT

public:
  ClassificationTabWidget(TavriLabModel* model, QWidget* parent);
  ~ClassificationTabWidget() override;

  QString getClassName(int i) const;
  QString getClassColor(int i) const;
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> getTrainingRegions() const;
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> getValidationRegions() const;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> getClassificationRegions() const;
  ClassCreationTabWidget& getTrainingClasses() const { return *training_; }
  ClassCreationTabWidget& getValidationClasses() const { return *validation_; }
  RegionTreeWidget& getClassificationTree() const;

  /// Every tree a copy of the region tree model, all unchecked.
  void setRegionModel(QAbstractItemModel* model, const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold);
  void setRootRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& root,
                     const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold);
  /// Names every training class, gives each regions, and validation regions to all or none;
  /// the first fault is the reporter's error.
  bool validate(tavri::Callback& reporter);

public Q_SLOTS:
  /// Off the "Training" tab: one validation class per training class, named and coloured
  /// alike; validation and classification only once every training class has regions.
  void updateStatusValidationClassificationTab(int index);

private:
  void emphasize();

  std::unique_ptr<Ui::ClassificationTabWidget> ui_;
  ClassCreationTabWidget* training_;
  ClassCreationTabWidget* validation_;
  TavriLabModel* model_;
  std::shared_ptr<tavri::ms::AbstractRegion> root_;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> bold_;
};
