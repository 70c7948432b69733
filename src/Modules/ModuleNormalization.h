#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleNormalization;
}

/// The dialog of the normalisation to one peak: a new normalisation of the project's spectra by
/// total ion count, root mean square, median or maximum over the bins of one peak interval,
/// named after the method and the interval.
class ModuleNormalization : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Normalization to Peak");

  ModuleNormalization(TavriLabModel* model, QWidget* parent);
  ~ModuleNormalization() override;

protected:
  void refreshInputs() override;
  /// Also names the result after the method and the interval, before the frame reads the name.
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleNormalization> ui_;
};
