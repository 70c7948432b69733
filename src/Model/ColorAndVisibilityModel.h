#pragma once

#include <QColor>

#include <string>

#include "src/Model/ModelsBase.h"

/// Base of the models drawn in one colour that can be hidden: spectra and the m/z range.
class ColorAndVisibilityModel : public ModelsBase {
  Q_OBJECT

public:
  ColorAndVisibilityModel(const std::string& name, TavriLabModel* model, const QColor& color, QObject* parent);
  ~ColorAndVisibilityModel() override;

  /// "Color" and "Visible" in the group the derived model has entered.
  void saveState(tavri::ms::MetaInformation& state) override;
  /// Keys that are missing (or a colour Qt cannot read) leave the model as it is.
  void restoreState(tavri::ms::MetaInformation& state) override;

  const QColor& getColor() const { return color_; }
  bool isVisible() const { return visible_; }

public Q_SLOTS:
  void setColor(QColor color);
  void setVisible(bool b);

Q_SIGNALS:
  void colorChanged(QColor color);
  void visibleChanged(bool visible);

private:
  QColor color_;
  bool visible_ = true;
};
