#pragma once

#include <QWizardPage>

#include <memory>
#include <vector>

#include "tavri/ms/io/ImportedRegion.h"

class QTreeWidgetItem;
class RegionImportModel;
class RegionImportTreeWidgetItem;

namespace Ui {
class SelectRegionPage;
}

/// Shows the regions of the exchange file as a checkable tree, marks those that would hold no
/// spot of the project under the current registration, warns about attributes whose types
/// clash with the project's, and turns the choice into the model's synthetic root region.
class SelectRegionPage : public QWizardPage {
  Q_OBJECT

public:
  SelectRegionPage(std::shared_ptr<RegionImportModel> model, QWidget* parent);
  ~SelectRegionPage() override;

  /// Rebuilds the tree; check states set before are lost.
  void initializePage() override;
  /// Refuses an empty choice.
  bool validatePage() override;

  /// Text + " (No Spots)", unchecked, disabled.
  static void markNoSpots(QTreeWidgetItem* item);
  static bool isChecked(const QTreeWidgetItem* item);

private:
  /// Whether the region's outline, mapped into the project, overlaps the project's outline.
  bool overlapsProject(const tavri::ms::io::ImportedRegion& region) const;
  void addSubRegions(const tavri::ms::io::ImportedRegion& region, QTreeWidgetItem* item);
  /// The checked regions below the item; those below an unchecked one move up to its level.
  static std::vector<tavri::ms::io::ImportedRegion> collect(const QTreeWidgetItem* item);
  void warnAboutAttributeConflicts();

  std::unique_ptr<Ui::SelectRegionPage> ui_;
  std::shared_ptr<RegionImportModel> model_;
  std::vector<RegionImportTreeWidgetItem*> topLevelItems_;
  bool allImportable_ = true;
  tavri::ms::PolygonSet projectOutline_;
};
