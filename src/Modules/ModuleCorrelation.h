#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleCorrelation;
}

/// The dialog of the co-localisation: correlates, over the spots of the checked image regions,
/// the ion images of m/z intervals with membership in reference regions or with the ion image
/// of one reference interval, and stores the coefficients as a correlation m/z range.
class ModuleCorrelation : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Co-Localized m/z Values");
  /// The mode box's texts, by mode.
  static QString regionModeText() { return tr("Correlate with Region"); }
  static QString imageModeText() { return tr("Correlate with m/z Image"); }

  ModuleCorrelation(TavriLabModel* model, QWidget* parent);
  ~ModuleCorrelation() override;

public Q_SLOTS:
  /// The reference regions in the region mode, the reference interval in the image mode.
  void onChangedMode(QString mode);
  /// Unchecks every reference region and offers only those inside the checked image regions.
  void onChangeRegionToCorrelateOn();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleCorrelation> ui_;
  std::int32_t mode_ = 0;
};
