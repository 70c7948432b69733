#pragma once

#include <QPointer>

#include <memory>
#include <string>

#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControlBase.h"
#include "tavri/ms/Spot.h"

class QListWidgetItem;
class SpotControlDelegate;
namespace Ui {
class SpotControl;
}

/// The section of the single spectra: one row per spectrum model, newest on top; a row takes a
/// typed spot number. The header names the active spot and the regions that hold it.
class SpotControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit SpotControl(QWidget* parent = nullptr, TavriLabModel* model = nullptr);
  ~SpotControl() override;

  void setModel(QObject* model) override;
  QSize expandedSizeHint() override;

public Q_SLOTS:
  void onSpectrumModelAdded(int idx);
  void onSpectrumModelDestroyed(QObject* obj);
  void onSpectrumDataChanged();
  void onModelSpotChanged(tavri::ms::Spot spot);
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void onRemoveSpotTriggered();
  void onEditFinished();
  void onItemChanged(QListWidgetItem* item);
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
  void on_colorButton_clicked();
  void on_clearButton_clicked();
  void on_addButton_clicked();
  void on_makeInvisibleButton_clicked();
  void on_makeVisibleButton_clicked();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void updateItem(QListWidgetItem* item);
  void setAllChecked(bool checked);

  std::unique_ptr<Ui::SpotControl> ui_;
  tavri::ms::Spot currentSpot_ = tavri::ms::NO_SPOT;
  QPointer<TavriLabModel> tavriModel_;
  SpotControlDelegate* delegate_ = nullptr;
};
