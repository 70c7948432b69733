#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <boost/numeric/interval.hpp>

#include <cstddef>
#include <memory>
#include <set>

#include "src/Model/ModelsBase.h"

class vtkColorTransferFunction;
template <class T>
class vtkSmartPointer;

/// The colour map of one display: a catalogue name (or "Manual" with one colour per class),
/// the hue and saturation of the custom gradient; builds the colour functions the views use.
class ColorMapModel : public ModelsBase {
  Q_OBJECT

public:
  using Interval = boost::numeric::interval<double>;

  ColorMapModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~ColorMapModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  const QString& getColorMapName() const { return colorMapName_; }
  /// One signal when the name or either fraction changed.
  void setColorMap(const QString& name, double hue, double saturation);
  const QList<QColor>& getManualColors() const { return manualColors_; }
  void setManualColors(const QList<QColor>& colors);

  /// The map spread over the interval; "Manual" places colour i at class index i instead.
  /// Shared by every caller that asks for the same map and interval: never changed, copied to change.
  vtkSmartPointer<vtkColorTransferFunction> getColorTransferFunction(const Interval& interval) const;
  /// As above, with the given class indexes painted in the highlight colour; the caller's own.
  vtkSmartPointer<vtkColorTransferFunction> getHighlightedColorTransferFunction(
      const Interval& interval, const std::set<std::size_t>& highlighted, const QColor& highlight) const;
  /// A preview, one colour per column.
  QPixmap createPixmap(int width, int height) const;

public Q_SLOTS:
  void clear() override;

Q_SIGNALS:
  void colorMapChanged(QString map);
  void manualColorsChanged();

private:
  struct BuiltFunctions;

  vtkSmartPointer<vtkColorTransferFunction> buildColorTransferFunction(const Interval& interval) const;

  // The functions built last.
  std::unique_ptr<BuiltFunctions> built_;
  QList<QColor> manualColors_;
  QString colorMapName_ = "Jet";
  double hue_ = 0;
  double saturation_ = 0;
};
