#pragma once

#include <QColor>

#include <memory>
#include <string>

#include "src/Model/SpectrumModel.h"
#include "src/Model/TemporaryRegionModel.h"

namespace tavri::ms {
class MeanSpectrum;
}

/// A region of the project as the GUI shows it, with its mean and skyline spectra for the
/// spectra group and normalisation in use. A missing mean spectrum is calculated in the
/// background; a changed colour is written into the project; bookmarks keep "ID" and "Color".
class RegionModel : public TemporaryRegionModel {
  Q_OBJECT

public:
  RegionModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~RegionModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  /// An "ID" the project does not hold shows "Failed to load Region %0" and no region.
  void restoreState(tavri::ms::MetaInformation& state) override;
  void setRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& region) override;
  /// Also writes the colour into the shown region and passes it to both spectra.
  void setColor(const QColor& color) override;

  SpectrumModel& getMeanSpectrumModel() { return meanSpectrumModel_; }
  SpectrumModel& getSkylineModel() { return skylineModel_; }

public Q_SLOTS:
  bool update() override;
  /// Fills both spectra from the stored mean spectrum, or empties them and schedules its
  /// calculation when no calculation for the region is queued or running.
  void updateMeanSpectrumModel();
  /// True when a new calculation for the region may be scheduled: the task processor runs and
  /// holds none for it, queued or running.
  bool checkForMeanSpectrumTask(const std::string& regionId);

private:
  void scheduleMeanSpectrumTask(const std::shared_ptr<tavri::ms::AbstractRegion>& region);

  SpectrumModel meanSpectrumModel_;
  SpectrumModel skylineModel_;
  std::shared_ptr<tavri::ms::MeanSpectrum> meanSpectrum_;
};
