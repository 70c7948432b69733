#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QDialog>

#include "tavri/ms/MzRange.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class MzRangeModel;
class ModelsBase;
class TavriLabModel;

/// Makes one m/z image per interval of a list in one go: the user chooses how many, their
/// colour map and the order; the images are appended to the spectra group's image list.
class MzImageGenerator : public QDialog {
  Q_OBJECT

public:
  using Range = tavri::ms::MzRange::Range;

  explicit MzImageGenerator(QWidget* parent = nullptr);
  ~MzImageGenerator() override;

  /// Takes the intervals of the shown m/z range; nothing when the model shows none. A range with
  /// per-bin values (a threshold range) also offers the orders by those values.
  void setMzRangeModel(MzRangeModel* model);
  /// Takes the intervals picked from a model that shows a stored object (a component analysis);
  /// nothing when the model shows none. Only the two m/z orders are offered.
  void setIntervals(ModelsBase* model, const Range& intervals);

public Q_SLOTS:
  void on_buttonBox_accepted();

private:
  void buildForm();
  void setSource(TavriLabModel* model, const QString& name, const Range& intervals);
  void sortIntervals(int order);

  QLabel* nameLabel_ = nullptr;
  QSpinBox* amountSpinBox_ = nullptr;
  QComboBox* colorMapBox_ = nullptr;
  QComboBox* sortByBox_ = nullptr;
  QDialogButtonBox* buttonBox_ = nullptr;
  Range intervals_;
  TavriLabModel* model_ = nullptr;
  // Set only by setMzRangeModel: its per-bin values rank the intervals for the value orders.
  MzRangeModel* mzRangeModel_ = nullptr;
};
