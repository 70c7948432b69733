#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "src/Model/ColorAndVisibilityModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "tavri/ms/MzRange.h"

/// The m/z range of the project the GUI shows: its intervals and, for a threshold range, its
/// threshold, its mode and its per-bin values as a spectrum.
class MzRangeModel : public ColorAndVisibilityModel, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  MzRangeModel(const std::string& name, TavriLabModel* model, const QColor& color, QObject* parent = nullptr);
  ~MzRangeModel() override;

  using StorageObjectBasicInformation::getName;

  void saveState(tavri::ms::MetaInformation& state) override;
  /// A bookmark without a threshold leaves the shown range's threshold as it is.
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Empty: no range. The range already shown changes nothing.
  void setMzRange(const std::shared_ptr<tavri::ms::MzRange>& mzRange);
  const std::shared_ptr<tavri::ms::MzRange>& getMzRange() const { return mzRange_; }
  tavri::ms::MzRange::Range getRanges() const;
  QString getDataDescription() const;
  /// Threshold ranges include hypothesis-test and correlation ranges.
  bool isThresholdMzRange() const;
  /// 0 without a threshold range.
  double getThreshold() const;
  /// 1 (values above the threshold) without a threshold range.
  std::int32_t getThresholdMode() const;
  /// Written into the shown threshold range and announced even when unchanged; ignored for
  /// other ranges.
  void setThreshold(double threshold);
  void setThresholdMode(std::int32_t mode);

  /// The per-bin values of a threshold range.
  SpectrumModel& getSpectrumModel() { return spectrumModel_; }

public Q_SLOTS:
  void clear() override;
  /// False when the shown range has gone from the project (the model is then cleared).
  bool update() override;

Q_SIGNALS:
  void mzRangeChanged();
  void nameChanged();
  void thresholdChanged(double threshold);
  void thresholdModeChanged(std::int32_t mode);

private:
  std::shared_ptr<tavri::ms::MzRange> mzRange_;
  SpectrumModel spectrumModel_;
};
