#pragma once

#include <QColor>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <utility>

class TavriLabModel;
class ViewManager;

/// The eleven application-wide settings of views, plots, the autosave bookmark and the
/// recent-files list, in the group "Settings" of the settings store, each with a fixed
/// default. Nothing is cached: a value written through another instance is read at once.
class GeneralSettings : public QObject {
  Q_OBJECT

public:
  /// The key indexes.
  enum Key {
    TopQuantile = 0,        // percent
    LowQuantile = 1,        // percent
    TurnRate = 2,           // degrees per key press
    HighlightColor = 3,
    Background = 4,         // "Gradient", "Black" or "White"
    LinearInterpolation = 5,
    RegionLineWidth = 6,    // pixels
    PlotterLineWidth = 7,   // pixels
    PlotterFontSize = 8,    // points
    SaveBookmark = 9,
    RecentFiles = 10,       // entries of the recent-files list
  };
  static constexpr int KeyCount = 11;

  /// Also makes "GlobalAttribute" known with its stream operators, so that lists of global
  /// attribute definitions can be kept in the same store.
  explicit GeneralSettings(QObject* parent);
  ~GeneralSettings() override;

  /// The stored value, or the key's default when absent.
  QVariant getValue(int key) const;
  void setValue(int key, const QVariant& value);
  /// An index outside 0 to 10 has an invalid default.
  static QVariant getDefaultValue(int key);
  /// An index outside 0 to 10 has the empty name.
  static QString getKeyName(int key);
  /// Writes every default, so the store then holds all eleven keys.
  void resetToDefaults();

  /// The views' background as (upper, lower) colour for a "SpatialView:Background" text:
  /// "Black" and "White" (as translated) both ways, any other text the dark-to-light gradient.
  static std::pair<QColor, QColor> getBackgroundColors(const QString& background);

  /// Interpolation, the labels' highlight colour, quantiles (stored in percent, the models take fractions)
  /// and the plotter's font size and line width.
  void applyToModel(TavriLabModel& model) const;
  /// The background, the rotation step and the region line width.
  void applyToViews(ViewManager& views) const;

private:
  QSettings settings_;
};
