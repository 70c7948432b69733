#pragma once

#include <QStringList>
#include <QWizardPage>

#include <memory>

class RegionImportModel;

namespace Ui {
class RegionImportPage;
}

/// Page 4 of the region import wizard: runs the import in the background shortly after it is
/// entered, keeps the window painted meanwhile, builds the summary and moves on by itself.
class RegionImportPage : public QWizardPage {
  Q_OBJECT

public:
  RegionImportPage(std::shared_ptr<RegionImportModel> model, QWidget* parent);
  ~RegionImportPage() override;

  void initializePage() override;
  /// The import reported that it finished.
  bool isComplete() const override;

  /// The summary of the collected warnings and errors, each escaped, one per line.
  static QString summaryHtml(const QStringList& messages);

public Q_SLOTS:
  void startImport();

private:
  std::unique_ptr<Ui::RegionImportPage> ui_;
  std::shared_ptr<RegionImportModel> model_;
};
