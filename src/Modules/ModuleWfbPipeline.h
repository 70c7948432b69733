#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleWfbPipeline;
}

/// The dialog of the segmentation pipeline: peaks found, aligned and segmented over the
/// checked regions in one task; only the regions and the smoothing are asked.
class ModuleWfbPipeline : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Segmentation Pipeline");

  ModuleWfbPipeline(TavriLabModel* model, QWidget* parent);
  ~ModuleWfbPipeline() override;

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleWfbPipeline> ui_;
};
