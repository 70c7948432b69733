#pragma once

#include <QString>
#include <QWizardPage>

#include <memory>

class QTextBrowser;
class RegionImportModel;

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
  std::shared_ptr<RegionImportModel> model_;
  QTextBrowser* webView_;
};
