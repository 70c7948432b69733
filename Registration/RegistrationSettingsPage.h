#pragma once

#include <QWizardPage>

#include <memory>
#include <vector>

class QSortFilterProxyModel;
class RegionRegistration;
class RegistrationItemModel;

namespace Ui {
class RegistrationSettingsPage;
}

/// First page of the 3-D registration: the user ticks the sections, gives each its Z and
/// thickness, and the check sorts the wizard's list into registration order (selected
/// sections first, lowest Z first) for the pages that follow.
class RegistrationSettingsPage : public QWizardPage {
  Q_OBJECT

public:
  RegistrationSettingsPage(std::vector<RegionRegistration>& records, QWidget* parent);
  ~RegistrationSettingsPage() override;

  /// Refuses a thickness of 0, sections that share spots and fewer than two sections, each
  /// with a box; the page then stays with every entry kept.
  bool validatePage() override;

private Q_SLOTS:
  void on_resetButton_clicked();

private:
  /// The view shows the model's new values at once, in its own sort order.
  void sortView();

  std::unique_ptr<Ui::RegistrationSettingsPage> ui_;
  std::vector<RegionRegistration>& records_;
  RegistrationItemModel* model_;
  QSortFilterProxyModel* proxy_;
};
