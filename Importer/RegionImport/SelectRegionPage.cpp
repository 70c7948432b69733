/*
 * Offers the file's regions for selection and turns the checked ones into one root region for the
 * importer. Each time the page is entered, the tree is rebuilt and each named region is tested
 * against the project outline under the transform then in the model. On leaving, the check states
 * are read back into a new region tree that replaces the model's root. The tree widget owns the
 * items; the page keeps plain pointers to the top ones, valid until the next rebuild.
 */
#include "Importer/RegionImport/SelectRegionPage.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <exception>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImportTreeWidgetItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/io/AttributeRegionImporter.h"
#include "ui_SelectRegionPage.h"

SelectRegionPage::SelectRegionPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::SelectRegionPage>()), model_(std::move(model)) {
  ui_->setupUi(this);
}

SelectRegionPage::~SelectRegionPage() = default;

void SelectRegionPage::markNoSpots(QTreeWidgetItem* item) {
  item->setText(0, item->text(0) + " (No Spots)");
  item->setCheckState(0, Qt::Unchecked);
  item->setDisabled(true);
}

// A partly checked item counts as checked, so it is imported as a region of its own.
bool SelectRegionPage::isChecked(const QTreeWidgetItem* item) {
  return item->checkState(0) != Qt::Unchecked;
}

bool SelectRegionPage::overlapsProject(const tavri::ms::io::ImportedRegion& region) const {
  // A copy, because the transform changes the outline in place and the tree items need the file's
  // coordinates.
  tavri::ms::PolygonSet mapped = region.getPolygons();
  try {
    mapped.transformed(model_->getRegionTransform());
  } catch (const std::exception&) {
    // Mapped beyond the outlines' coordinate range: far outside the project.
    return false;
  }
  // Compares outlines, not spots: a region can overlap here and still hold no spot, in which case
  // the importer skips it with a warning.
  return tavri::ms::polygonSetsIntersect(projectOutline_, mapped);
}

void SelectRegionPage::addSubRegions(const tavri::ms::io::ImportedRegion& region, QTreeWidgetItem* item) {
  for (const auto& subRegion : region.getSubRegions()) {
    auto* child = new RegionImportTreeWidgetItem(subRegion, item);
    if (!child->hasName()) {
      allImportable_ = false;
    } else if (!overlapsProject(subRegion)) {
      markNoSpots(child);
      allImportable_ = false;
    }
    // Goes on below unusable regions too. Their sub-regions are judged by their own name and
    // outline and, when checked, move up a level on collecting.
    addSubRegions(subRegion, child);
  }
}

void SelectRegionPage::initializePage() {
  ui_->treeWidget->clear();
  // Clearing the widget has just deleted the items, so these pointers must go before anything
  // reads them.
  topLevelItems_.clear();
  allImportable_ = true;
  bool anyOverlap = false;
  // Must be set before the first overlap test below, which compares against it.
  projectOutline_ = model_->getStorage()->getRootRegion()->getPolygons();
  for (const auto& region : model_->getImportData()->getRegions()) {
    auto* item = new RegionImportTreeWidgetItem(region);
    if (!item->hasName()) {
      allImportable_ = false;
    } else if (overlapsProject(region)) {
      // Set by top-level regions only; sub-regions affect just the milder warning.
      anyOverlap = true;
    } else {
      markNoSpots(item);
      allImportable_ = false;
    }
    addSubRegions(region, item);
    topLevelItems_.push_back(item);
    ui_->treeWidget->addTopLevelItem(item);
  }
  if (!anyOverlap) {
    prompts().critical(this, tr("Error"), tr("With the current registration no region would contain any spots."));
  } else if (!allImportable_) {
    prompts().warning(this, tr("Warning"), tr("Not all regions are importable."));
  }
  warnAboutAttributeConflicts();
  ui_->treeWidget->expandAll();
}

void SelectRegionPage::warnAboutAttributeConflicts() {
  const tavri::ms::io::AttributeRegionImporter importer(model_->getStorage(), model_->getImportData());
  const auto conflicts = importer.getConflicts();
  if (conflicts.empty()) return;
  QStringList names;
  // The message is shown as rich text, so a name such as a<b has to be escaped or it would be read
  // as markup.
  for (const auto& conflict : conflicts) names << QString::fromStdString(conflict.getName()).toHtmlEscaped();
  prompts().warning(this, tr("Warning"),
                       tr("The provided file has incompatible types of attributes: <b>%1</b>. Incompatible "
                          "attributes are skipped during import.")
                           .arg(names.join(",")));
}

std::vector<tavri::ms::io::ImportedRegion> SelectRegionPage::collect(const QTreeWidgetItem* item) {
  std::vector<tavri::ms::io::ImportedRegion> collected;
  for (int row = 0; row < item->childCount(); ++row) {
    // The cast holds because addSubRegions is what puts items below an item, and it creates just
    // this type.
    const auto* child = static_cast<const RegionImportTreeWidgetItem*>(item->child(row));
    auto below = collect(child);
    if (isChecked(child)) {
      const auto& region = child->getRegion();
      // Built anew instead of copied, since the stored region still contains all its sub-regions,
      // unchecked ones included. With A checked, B below it unchecked and C below B checked, the
      // result is A holding C.
      collected.emplace_back(region.getPolygons(), region.getMetaInformation(), region.getAttributeValues(),
                             std::move(below));
    } else {
      for (auto& region : below) collected.push_back(std::move(region));
    }
  }
  return collected;
}

bool SelectRegionPage::validatePage() {
  std::vector<tavri::ms::io::ImportedRegion> selected;
  tavri::ms::PolygonSet outline;
  for (const RegionImportTreeWidgetItem* item : topLevelItems_) {
    auto below = collect(item);
    if (isChecked(item)) {
      const auto& region = item->getRegion();
      // The root's outline is the union of its direct children and stays in the file's
      // coordinates; the importer maps it like any other region. Deeper regions need no part in
      // it, as they are clipped to their parents.
      outline.unite(region.getPolygons());
      selected.emplace_back(region.getPolygons(), region.getMetaInformation(), region.getAttributeValues(),
                            std::move(below));
    } else {
      for (auto& region : below) {
        outline.unite(region.getPolygons());
        selected.push_back(std::move(region));
      }
    }
  }
  if (selected.empty()) {
    prompts().information(this, tr("Information"), tr("Select at least one region for import."));
    // Returning false keeps the wizard on this page and the model's root unchanged.
    return false;
  }
  tavri::ms::MetaInformation meta;
  // Gives the root its colour in the project when it is created as a region; its name is added by
  // the target page.
  meta.setValue("Color", "#ff0000");
  model_->setRoot(tavri::ms::io::ImportedRegion(std::move(outline), std::move(meta), {}, std::move(selected)));
  return true;
}
