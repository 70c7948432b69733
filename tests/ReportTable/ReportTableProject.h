#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gui/ScriptedPrompts.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/support/TempDir.h"

namespace tavri::test {

/// A project of 48 spectra over the bins 100, 101, ..., 105 (spectrum 0 is 1, 4, 2, 8, 5, 7;
/// spectrum k the same plus k). Regions: "A" (spots 0–39) with "A1" (spots 0–9) below it, and
/// "B" (spots 40–47). Mean spectra: A and B without normalization, A also under "TIC" (factor
/// 2 for every spot). Results over the bins: "Peaks" (find peaks), "ROC" (AUC), "Colocalised"
/// (correlation), "Test" (hypothesis test), "PCA" with three components, and "Segmentation":
/// label 2 on spots 0–14, labels 0 and 1 on B's spots, the rest of A unlabelled; its class 2
/// is named "Tumour".
class ReportTableProject : public testing::Test {
 protected:
  ReportTableProject();
  ~ReportTableProject() override;

  static const std::vector<double>& massAxis();

  TempDir dir_;
  /// Answers the next dialog of that kind as the action does.
  template <typename Dialog>
  void onReportTableDialog(typename ScriptedPrompts::Fill<Dialog>::Function action) {
    prompts_.template answerDialog<Dialog>(std::move(action));
  }

  ScriptedPrompts prompts_;
  std::shared_ptr<ms::IStorage> storage_;
  std::shared_ptr<ms::Region> a_;
  std::shared_ptr<ms::Region> a1_;
  std::shared_ptr<ms::Region> b_;
  std::shared_ptr<ms::Normalization> tic_;
  std::shared_ptr<ms::ThresholdMzRange> peaks_;
  std::shared_ptr<ms::ThresholdMzRange> roc_;
  std::shared_ptr<ms::CorrelationMzRange> correlation_;
  std::shared_ptr<ms::HypothesisTestMzRange> test_;
  std::shared_ptr<ms::PCA> pca_;
  std::shared_ptr<ms::Labels> labels_;
};

}  // namespace tavri::test
