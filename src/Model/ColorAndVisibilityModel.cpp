/*
 * Holds a colour and a visibility flag, and signals only real changes. restoreState() goes through
 * the setters, so whatever is connected to the signals follows a restored bookmark.
 */
#include "src/Model/ColorAndVisibilityModel.h"

#include "tavri/ms/MetaInformation.h"

ColorAndVisibilityModel::ColorAndVisibilityModel(const std::string& name, TavriLabModel* model, const QColor& color,
                                                 QObject* parent)
    : ModelsBase(name, model, parent), color_(color) {}

ColorAndVisibilityModel::~ColorAndVisibilityModel() = default;

void ColorAndVisibilityModel::setColor(QColor color) {
  // The check also ends the loop when a widget and the model are connected in both directions.
  if (color == color_) return;
  color_ = color;
  Q_EMIT colorChanged(color);
}

void ColorAndVisibilityModel::setVisible(bool b) {
  if (b == visible_) return;
  visible_ = b;
  Q_EMIT visibleChanged(b);
}

void ColorAndVisibilityModel::saveState(tavri::ms::MetaInformation& state) {
  // QColor::name() gives "#rrggbb", without the alpha channel.
  state.setValue("Color", color_.name().toStdString());
  state.setValue("Visible", visible_ ? "true" : "false");
}

void ColorAndVisibilityModel::restoreState(tavri::ms::MetaInformation& state) {
  const std::string color = state.getValue("Color");
  if (!color.empty()) {
    const QColor parsed(QString::fromStdString(color));
    if (parsed.isValid()) setColor(parsed);
  }
  const std::string visible = state.getValue("Visible");
  // Any text other than exactly "true" hides the model.
  if (!visible.empty()) setVisible(visible == "true");
}
