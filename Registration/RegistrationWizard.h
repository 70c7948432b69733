#pragma once

#include <QWizard>

#include <memory>
#include <vector>

namespace tavri::ms {
class IStorage;
}
class RegionRegistration;

namespace Ui {
class RegistrationWizard;
}

/// Stacks serial sections of the open project into a 3-D object. The candidates are the
/// regions that share spots with an optical image; the first page picks the sections with
/// their Z and thickness, one page per further section aligns it onto an earlier one, and the
/// last page stores the project's "3D Object". Destroying the wizard writes the placement of
/// every selected section into its region, after Finish and after Cancel alike.
class RegistrationWizard : public QWizard {
  Q_OBJECT

public:
  RegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~RegistrationWizard() override;

  /// Without candidates a warning instead of the wizard, and 0.
  int exec() override;
  /// Cancel applies nothing of the pages, also of those the toolkit cleans up on the way out.
  void done(int result) override;

public Q_SLOTS:
  /// The page is brought up to date from the records, also when the user goes back.
  void onPageChanged(int id);

private:
  std::unique_ptr<Ui::RegistrationWizard> ui_;
  std::vector<RegionRegistration> records_;
};
