/*
 * Maps integer keys to named entries with defaults in a settings store, and pushes the stored
 * values into the model and the views. One static table supplies both names and defaults, so
 * reading, writing and resetting agree on them. setValue() only stores: a change shows up in the
 * model or the views when applyToModel() or applyToViews() is called afterwards.
 */
#include "src/GeneralSettings.h"

#include <QColor>
#include <QDataStream>
#include <QMetaType>

#include "Storage/Attributes/GlobalAttribute.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewManager.h"

namespace {

struct GeneralSettingsEntry {
  const char* key;
  QVariant defaultValue;
};

// The row number is the Key value, so the rows must stay in the order of the enum and number
// exactly KeyCount. Both callers turn the null for an index out of range into an invalid default
// or an empty name.
const GeneralSettingsEntry* generalSettingsEntry(int key) {
  static const GeneralSettingsEntry entries[GeneralSettings::KeyCount] = {
      {"SpatialView:TopQuantile", 99.0},
      {"SpatialView:LowQuantile", 0.0},
      {"SpatialView:TurnRate", 15},
      {"SpatialView:HighlightColor", QColor(255, 255, 255, 255)},
      {"SpatialView:Background", QString("Gradient")},
      {"SpatialView:LinearInterpolation", false},
      {"SpatialView:RegionLineWidth", 2.0},
      {"Plotter:LineWidth", 1},
      {"Plotter:FontSize", 10},
      {"SaveBookmark", true},
      {"#RecentFiles", 6},
  };
  if (key < 0 || key >= GeneralSettings::KeyCount) return nullptr;
  return &entries[key];
}

}  // namespace

GeneralSettings::GeneralSettings(QObject* parent) : QObject(parent) {
  // The group stays open for the object's lifetime, so every key used later is prefixed with it:
  // "SaveBookmark" is stored as "Settings/SaveBookmark".
  settings_.beginGroup("Settings");
  registerGlobalAttributeType();
}

GeneralSettings::~GeneralSettings() = default;

QVariant GeneralSettings::getValue(int key) const {
  return settings_.value(getKeyName(key), getDefaultValue(key));
}

void GeneralSettings::setValue(int key, const QVariant& value) { settings_.setValue(getKeyName(key), value); }

QVariant GeneralSettings::getDefaultValue(int key) {
  const GeneralSettingsEntry* entry = generalSettingsEntry(key);
  return entry ? entry->defaultValue : QVariant();
}

QString GeneralSettings::getKeyName(int key) {
  const GeneralSettingsEntry* entry = generalSettingsEntry(key);
  return entry ? QString(entry->key) : QString();
}

void GeneralSettings::resetToDefaults() {
  // The defaults are stored as explicit values rather than the keys being removed, so a default
  // changed later in the table does not reach a store that was reset before.
  for (int key = 0; key < KeyCount; ++key) setValue(key, getDefaultValue(key));
}

std::pair<QColor, QColor> GeneralSettings::getBackgroundColors(const QString& background) {
  if (background == tr("Black")) return {QColor(0, 0, 0), QColor(0, 0, 0)};
  if (background == tr("White")) return {QColor(255, 255, 255), QColor(255, 255, 255)};
  return {QColor(32, 32, 32), QColor(228, 228, 228)};
}

void GeneralSettings::applyToModel(TavriLabModel& model) const {
  model.setInterpolation(getValue(LinearInterpolation).toBool());
  // A value that is no colour gives the invalid colour.
  model.getLabelsModel().setHighlightColor(getValue(HighlightColor).value<QColor>());
  // The store holds percent and the models take fractions: the default 99.0 becomes 0.99.
  const double low = getValue(LowQuantile).toDouble() / 100.0;
  const double top = getValue(TopQuantile).toDouble() / 100.0;
  model.setQuantiles(low, top);
  // The image models take quantiles of their own, so the same pair goes to each of them as well as
  // to the central model.
  auto& images = model.getSpectraGroupModel().getMzImageModels();
  for (std::size_t i = 0; i < images.size(); ++i) images.at(static_cast<int>(i))->setQuantiles(low, top);
  model.setPlotterFontSize(getValue(PlotterFontSize).toInt());
  model.setPlotterLineWidth(getValue(PlotterLineWidth).toInt());
}

void GeneralSettings::applyToViews(ViewManager& views) const {
  // The pair is ordered upper, then lower. For the gradient that means the dark 32 grey on top and
  // the light 228 grey below.
  const auto [upper, lower] = getBackgroundColors(getValue(Background).toString());
  views.setBackgroundColors(upper, lower);
  views.setTurnRate(getValue(TurnRate).toInt());
  views.setRegionLineWidth(getValue(RegionLineWidth).toDouble());
}
