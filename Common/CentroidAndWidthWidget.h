#pragma once

#include <memory>
#include <optional>
#include <vector>
#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QWidget>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"

class NumberFieldGuard;

namespace Ui {
class CentroidAndWidthWidget;
}

/// The editor of one m/z interval as centroid and width with a unit (500.000 m/z ± 0.250 Da).
/// It can show "None", "Multi" or "No Data" instead of a value, and in compact mode a read-only
/// label that turns into the editors on a double click.
class CentroidAndWidthWidget : public QWidget {
  Q_OBJECT
public:
  explicit CentroidAndWidthWidget(QWidget* parent = nullptr);
  ~CentroidAndWidthWidget() override;

  /// The width, or where it is wider, the smallest width in its unit whose interval about any
  /// m/z of the axis holds one of its values: half the widest step of the axis (an interval is
  /// closed). An axis of fewer than two values leaves the width.
  static tavri::ms::Quantity narrowedToHoldABin(const tavri::ms::Quantity& width, const std::vector<double>& axis);

  /// [0, 0] without a value.
  tavri::ms::MzRange::Interval getInterval() const;
  /// The width box's value with the unit its suffix names.
  tavri::ms::Quantity getWidthQuantity() const;
  /// The centroid box does not show its special text.
  bool hasValue() const;
  bool hasEditorFocus() const;
  QString getText() const;
  void setCompactMode(bool compact);
  void setWidthUnit(tavri::ms::Quantity width);
  /// The centroids the box takes: the m/z range of the data's mass axis; others are refused
  /// with a text that names the range. An empty axis leaves the limits as they were.
  void setMassAxis(const std::vector<double>& axis);

  bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
  /// The user finished editing a box whose value had changed.
  void valueEdited();

public Q_SLOTS:
  void setCentroid(double c);
  void setWidth(tavri::ms::Quantity w);
  void setMinimalIntervalWidth(tavri::ms::Quantity w);
  void setInterval(tavri::ms::MzRange::Interval interval);
  void setMzPrecision(int precision);
  void displayMultiSelection();
  void displayNoData();
  void on_centroidBox_editingFinished();
  void on_centroidBox_valueChanged(double);
  void on_widthBox_editingFinished();
  void on_widthBox_valueChanged(double);
  void onTimeout();

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void refreshLabel();
  void displaySpecial(const QString& text);
  void showEditors();
  /// After Return in the box, the focus goes to the widget itself.
  void leaveBoxAfterReturn(const QWidget& box);
  tavri::ms::QuantityUnit widthUnit() const;
  /// The smallest width in the unit, at the centroid shown; without a centroid only in a unit
  /// of the minimal width's own kind (Da and mDa, or ppm and %).
  std::optional<tavri::ms::Quantity> minimalWidthIn(tavri::ms::QuantityUnit unit) const;
  /// The width box's minimum: the smallest width in the unit shown (0 while it is not known),
  /// which raises a smaller width to it.
  void updateWidthMinimum();
  /// The width the text gives, in the unit typed with it (else the unit shown), when the box
  /// may take it.
  std::optional<tavri::ms::Quantity> typedWidth(const QString& text) const;
  /// A width typed with another unit than the one shown becomes the box's unit and value.
  bool takeTypedWidthUnit();
  /// The smallest width in the unit being typed (else the unit shown), in the text of the width
  /// box's refusals and its tool tip.
  void describeWidth();

  std::unique_ptr<Ui::CentroidAndWidthWidget> ui_;
  bool centroidEdited_ = false;
  bool widthEdited_ = false;
  bool compactMode_ = false;
  tavri::ms::Quantity minimalWidth_{0.0, tavri::ms::QuantityUnit::DALTON};
  NumberFieldGuard* centroidGuard_ = nullptr;
  NumberFieldGuard* widthGuard_ = nullptr;
};
