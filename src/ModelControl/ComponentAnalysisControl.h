#pragma once

#include <QPointer>
#include <QSize>

#include <map>
#include <memory>
#include <string>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControlBase.h"

class ComponentAnalysisLegendItem;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class ComponentAnalysisControl;
}

/// The "Component Analysis:" section: chooses the shown component analysis and lists one row
/// per component (its image and loading spectrum), the last component on top; arrow keys step
/// the current component, two buttons show or hide all of them.
class ComponentAnalysisControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit ComponentAnalysisControl(QWidget* parent = nullptr, ComponentAnalysisModel* model = nullptr);
  ~ComponentAnalysisControl() override;

  void setModel(ComponentAnalysisModel* model);
  /// The button row and every component's row.
  QSize expandedSizeHint() override;

public Q_SLOTS:
  void onModelComponentAnalysisChanged();
  void onModelStorageChanged(const tavri::ms::IStorage* storage);
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onModelCurrentComponentChanged();
  void onControlMouseClicked();
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void on_makeVisibleButton_clicked();
  void on_makeInvisibleButton_clicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setAllVisible(bool visible);
  TavriLabModel* application() const;

  std::unique_ptr<Ui::ComponentAnalysisControl> ui_;
  QPointer<ComponentAnalysisModel> componentAnalysisModel_;
  // Keyed by the component's image model; the rows are children of the section.
  std::map<QObject*, QPointer<ComponentAnalysisLegendItem>> items_;
  QPointer<ComponentAnalysisLegendItem> currentItem_;
};
