#pragma once

#include <QColor>
#include <QObject>

/// Background colours and zoom factor of the spatial views.
class ViewerModel : public QObject {
  Q_OBJECT
public:
  explicit ViewerModel(QObject* parent = nullptr);

  QColor getUpperBackgroundColor() const { return upperBackgroundColor_; }
  QColor getLowerBackgroundColor() const { return lowerBackgroundColor_; }

  /// Scale of one wheel step.
  double zoomFactor = 1.2;

Q_SIGNALS:
  void backgroundColorChanged(QColor upper, QColor lower);

private:
  QColor upperBackgroundColor_{32, 32, 32};
  QColor lowerBackgroundColor_{228, 228, 228};
};
