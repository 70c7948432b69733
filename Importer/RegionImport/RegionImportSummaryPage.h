#pragma once

#include <QString>
#include <QWizardPage>

#include <memory>

class RegionImportModel;

namespace Ui {
class RegionImportSummaryPage;
}

/// The last page of the region import wizard: the import's summary; only Finish remains.
class RegionImportSummaryPage : public QWizardPage {
  Q_OBJECT

public:
  RegionImportSummaryPage(std::shared_ptr<RegionImportModel> model, QWidget* parent);
  ~RegionImportSummaryPage() override;

  void initializePage() override;

public Q_SLOTS:
  void setSummaryText(QString text);

private:
  std::unique_ptr<Ui::RegionImportSummaryPage> ui_;
  std::shared_ptr<RegionImportModel> model_;
};
