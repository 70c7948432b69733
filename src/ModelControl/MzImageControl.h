#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

#include <map>
#include <memory>

#include "src/Model/SpectraGroupModel.h"
#include "src/ModelControl/ModelControlBase.h"

class MzImageLegendItem;

namespace Ui {
class MzImageControl;
}

/// The "m/z Images:" section: one row per m/z image of the spectra group, the newest on top;
/// adds, removes, moves, shows, hides and clears images and saves all their intervals as one
/// stored m/z-interval object. At least one image always exists.
class MzImageControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit MzImageControl(QWidget* parent = nullptr, SpectraGroupModel* model = nullptr);
  ~MzImageControl() override;

  void setSpectraGroupModel(SpectraGroupModel* model);
  /// The button row and every row of an image.
  QSize expandedSizeHint() override;

public Q_SLOTS:
  void on_addButton_clicked();
  void on_clearButton_clicked();
  void on_removeButton_clicked();
  void on_upButton_clicked();
  void on_downButton_clicked();
  void on_saveMzRangeButton_clicked();
  void on_makeInvisibleButton_clicked();
  void on_makeVisibleButton_clicked();
  void onModelSpectraGroupChanged();
  void onModelMzImageModelAdded(int idx);
  void onModelMzImageModelDestroyed(QObject* model);
  void onBeginRemoveMzImageModels();
  void onEndRemoveMzImageModels();
  void onModelCurrentMzImageModelChanged();
  void onModelMzImageModelMoved(int fromIdx, int toIdx);
  void onControlMouseClicked();
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void enableButtons();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateInformation();
  void updateAlternation();
  MzImageLegendItem* itemOf(QObject* model) const;
  void setActive(MzImageLegendItem* item, bool active);
  /// Drops every row, as when another spectra group model is bound.
  void removeAllItems();
  /// The text of the raster line, empty when the spot size cannot be read.
  QString rasterText() const;

  std::unique_ptr<Ui::MzImageControl> ui_;
  QPointer<SpectraGroupModel> spectraGroupModel_;
  // Keyed by the image model; the rows are children of the section's content.
  std::map<QObject*, QPointer<MzImageLegendItem>> items_;
  QPointer<MzImageLegendItem> currentItem_;
  bool bulkChange_ = false;
  QString spectraGroupText_;
};
