#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleProjection;
}

/// The developer dialog of the PCA projection: projects the spectra of the checked regions onto
/// a PCA the component analysis stored, prepared as that analysis's were (its denoising, its
/// normalisation, its interval processing mode), and stores the scores as a new PCA.
class ModuleProjection : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("PCA Projection (DEV)");

  ModuleProjection(TavriLabModel* model, QWidget* parent);
  ~ModuleProjection() override;

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleProjection> ui_;
};
