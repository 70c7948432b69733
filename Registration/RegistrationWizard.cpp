/*
 * Collects the regions that overlap optical images into records and runs a wizard over them. The
 * constructor fills the record list before it creates the pages, because the pages work on that
 * same list. Each page change initialises the page again from the records, and closing with a
 * rejection first tells the alignment pages to discard their work.
 */
#include "Registration/RegistrationWizard.h"

#include <QMessageBox>

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "Common/WindowFlags.h"
#include "Common/WizardDoubleClickGuard.h"
#include "Common/prompts/Prompts.h"
#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationPage.h"
#include "Registration/RegistrationSettingsPage.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "ui_RegistrationWizard.h"

RegistrationWizard::RegistrationWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), ui_(std::make_unique<Ui::RegistrationWizard>()) {
  setWindowFlags(withoutContextHelpButton(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                                          Qt::WindowCloseButtonHint));
  ui_->setupUi(this);

  // Regions on an image, walked from the top: a region sharing no spot with the image hides
  // its sub-regions for that image.
  std::map<std::string, RegionRegistration> candidates;
  const auto root = storage->getRootRegion();
  for (const auto& image : storage->getOpticalImages()) {
    const tavri::ms::SpotList imageSpots = image->getSpots();
    std::vector<std::shared_ptr<tavri::ms::Region>> work =
        root ? root->getSubRegions() : std::vector<std::shared_ptr<tavri::ms::Region>>();
    // The list grows while it is walked, so the size is read again in each round, and the region
    // pointer is copied because push_back may move the elements.
    for (std::size_t k = 0; k < work.size(); ++k) {
      const auto region = work[k];
      if (region->getSpots().intersection(imageSpots).empty()) continue;
      for (auto& sub : region->getSubRegions()) work.push_back(std::move(sub));
      // One record per region id: a region that overlaps two images gets one record with both
      // images. The map also leaves the records in id order.
      auto found = candidates.find(region->getId());
      if (found == candidates.end()) found = candidates.emplace(region->getId(), RegionRegistration(region)).first;
      found->second.addOpticalImage(image);
    }
  }
  records_.reserve(candidates.size());
  for (auto& candidate : candidates) records_.push_back(std::move(candidate.second));

  setPage(0, new RegistrationSettingsPage(records_, this));
  // The first section needs no alignment, so three records give the settings page 0 and the
  // alignment pages 1 and 2.
  for (std::size_t k = 1; k < records_.size(); ++k)
    setPage(static_cast<int>(k), new RegistrationPage(records_, k, this));
  connect(this, &QWizard::currentIdChanged, this, &RegistrationWizard::onPageChanged);
  new WizardDoubleClickGuard(this);
}

RegistrationWizard::~RegistrationWizard() = default;

int RegistrationWizard::exec() {
  if (records_.empty()) {
    prompts().warning(parentWidget(), "Warning", tr("This data set has not enough regions to create a 3D object"));
    return QDialog::Rejected;
  }
  return QWizard::exec();
}

void RegistrationWizard::done(int result) {
  if (result == QDialog::Rejected) {
    // This must precede the base call, during which the pages may already be cleaned up.
    for (RegistrationPage* page : findChildren<RegistrationPage*>()) page->discardOnCleanup();
  }
  QWizard::done(result);
}

void RegistrationWizard::onPageChanged(int id) {
  // QWizard reports id -1 when no page is current, for which page() is null. A page can be
  // initialised several times, so its initializePage must bear repetition.
  if (page(id) != nullptr) initializePage(id);
}
