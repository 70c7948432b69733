/*
 * Turns one imported region into a tree row that keeps its own copy of the region, so later steps
 * can read the data back from the tree. Both constructors end in the same set-up, which decides
 * from the region's name whether the user may choose the row.
 */
#include "Importer/RegionImport/RegionImportTreeWidgetItem.h"

#include <QColor>
#include <QString>

#include <string>

#include "Common/ColorIcons.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"

RegionImportTreeWidgetItem::RegionImportTreeWidgetItem(const tavri::ms::io::ImportedRegion& region)
    : region_(region.getPolygons(), region.getMetaInformation(), region.getAttributeValues(), {}) {
  setUp();
}

RegionImportTreeWidgetItem::RegionImportTreeWidgetItem(const tavri::ms::io::ImportedRegion& region,
                                                       QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent), region_(region) {
  setUp();
}

RegionImportTreeWidgetItem::~RegionImportTreeWidgetItem() = default;

bool RegionImportTreeWidgetItem::hasName() const {
  return tavri::ms::ObjectName::isValid(region_.getMetaInformation().getValue("name"));
}

void RegionImportTreeWidgetItem::setUp() {
  const tavri::ms::MetaInformation& meta = region_.getMetaInformation();
  // Exchange files hold UTF-8 text.
  setText(0, QString::fromStdString(meta.getValue("name")));
  if (meta.hasValue("Color")) {
    setIcon(0, createColorIcon(12, 12, QColor(QString::fromStdString(meta.getValue("Color")))));
  }
  // The checked state is only the default: the name test below comes after it so that it can take
  // the check away again.
  setFlags(flags() | Qt::ItemIsUserCheckable);
  setCheckState(0, Qt::Checked);
  if (!hasName()) {
    setText(0, text(0) + " (No Name)");
    setCheckState(0, Qt::Unchecked);
    setDisabled(true);
  }
}
