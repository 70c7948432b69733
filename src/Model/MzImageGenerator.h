#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QDialog>

#include <memory>

#include "tavri/ms/MzRange.h"

class MzRangeModel;
class ModelsBase;
class TavriLabModel;
namespace Ui {
class MzImageGenerator;
}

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
  void setSource(TavriLabModel* model, const QString& name, const Range& intervals);
  void sortIntervals(int order);

  std::unique_ptr<Ui::MzImageGenerator> ui_;
  Range intervals_;
  TavriLabModel* model_ = nullptr;
  // Set only by setMzRangeModel: its per-bin values rank the intervals for the value orders.
  MzRangeModel* mzRangeModel_ = nullptr;
};
