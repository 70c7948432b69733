#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleClassify;
}

/// The dialog that applies a stored classifier model to the spectra of regions: every spot
/// gets the model's class, stored as labels named and coloured like the model's classes.
class ModuleClassify : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification");

  ModuleClassify(TavriLabModel* model, QWidget* parent);
  ~ModuleClassify() override;

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleClassify> ui_;
};
