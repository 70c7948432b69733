#pragma once

#include <QObject>

#include "src/Model/MzImageModel.h"  // the interval list type of a slot

class TavriLabModel;
class TransparencyModel;

/// Makes a layer visible and opaque again whenever what it shows changes: new labels also show
/// every class again, none highlighted; a changed spectrum or m/z range becomes visible.
class AutoTransparencyReset : public QObject {
  Q_OBJECT

public:
  AutoTransparencyReset(TavriLabModel* model, QObject* parent);
  ~AutoTransparencyReset() override;

private Q_SLOTS:
  void onSpectraGroupChanged();
  void onMzRangeChanged();
  void onLabelsChanged();
  void onComponentAnalysisChanged();
  void onOpticalImageChanged();
  void onSpectrumModelAdded(int idx);
  void onSpectrumModelDataChanged();
  void onMzImageModelAdded(int idx);
  void onMzRangeChanged(MzImageModel::Range r);

private:
  static void reset(TransparencyModel& transparency);

  TavriLabModel* model_;
};
