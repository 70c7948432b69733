#pragma once

#include <QColor>
#include <QString>
#include <boost/numeric/ublas/vector.hpp>

#include <string>

#include "src/Model/ColorAndVisibilityModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "tavri/ms/Spot.h"

/// One spectrum for the spectrum plot: the spectrum of a spot of the open project, divided by
/// the spot's normalisation factor and following the spectra group, or data handed in by
/// another model. Peak projects lose the inner points of their runs of baseline values.
class SpectrumModel : public ColorAndVisibilityModel, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  using Vector = boost::numeric::ublas::vector<double>;

  SpectrumModel(const std::string& name, TavriLabModel* model, const QColor& color, QObject* parent = nullptr);
  ~SpectrumModel() override;

  /// Holds no m/z values.
  bool isNull() const override;
  /// The display name.
  QString getName() const override { return name_; }

  tavri::ms::Spot getSpot() const { return spot_; }
  const Vector& getMzValues() const { return mzValues_; }
  const Vector& getIntensities() const { return intensities_; }
  const Vector& getVariances() const { return variances_; }
  double getValueToRemove() const { return valueToRemove_; }

public Q_SLOTS:
  /// The group "Color", "Visible" and "Spot" below the current group.
  void saveState(tavri::ms::MetaInformation& metaInformation) override;
  /// A stored no-spot forgets the spot and keeps the data.
  void restoreState(tavri::ms::MetaInformation& metaInformation) override;
  /// The spot's spectrum; a spot outside the spectra group leaves the model empty.
  void setSpectrum(tavri::ms::Spot s);
  /// Data of another model; x and y of unequal length, or variances of another length than x,
  /// leave the model empty.
  void setSpectrum(QString name, Vector x, Vector y, Vector variances, double valueToRemove);
  void setSpectrum(QString name, Vector x, Vector y, Vector variances);
  void setSpectrum(QString name, Vector x, Vector y);
  /// Forgets the spot and the data; keeps the name.
  void clear() override;
  bool update() override;
  void onNormalizationChanged();
  void onSpectraGroupChanged();

Q_SIGNALS:
  void dataChanged();
  void nameChanged();

private:
  /// Reads the shown spot's spectrum; false when the spectra group does not hold the spot.
  bool readSpot(tavri::ms::Spot s);
  void rereadSpot();
  /// Drops the inner points of every run of `value` when the project holds peak spectra.
  void thinPeaks(double value);

  tavri::ms::Spot spot_ = tavri::ms::NO_SPOT;
  Vector mzValues_;
  Vector intensities_;
  Vector variances_;
  double valueToRemove_ = 0;
  QString name_;
};

// New spectra of a list are blue until someone gives them a colour of their own.
template <>
inline SpectrumModel* ModelList<SpectrumModel>::createMember(const std::string& name) {
  return new SpectrumModel(name, getModel(), QColor(Qt::blue), nullptr);
}
