#pragma once

#include <QTreeWidgetItem>

#include "tavri/ms/io/ImportedRegion.h"

/// One region of an exchange file in the region selection tree: checkable, checked at first,
/// with the region's colour as icon. A region without a usable name shows " (No Name)" behind
/// its empty name, unchecked and disabled: it cannot become a project region.
class RegionImportTreeWidgetItem : public QTreeWidgetItem {
public:
  /// A top-level item keeps the region without its sub-regions.
  explicit RegionImportTreeWidgetItem(const tavri::ms::io::ImportedRegion& region);
  RegionImportTreeWidgetItem(const tavri::ms::io::ImportedRegion& region, QTreeWidgetItem* parent);
  ~RegionImportTreeWidgetItem() override;

  const tavri::ms::io::ImportedRegion& getRegion() const { return region_; }
  /// The region's name is a valid object name.
  bool hasName() const;

private:
  void setUp();

  tavri::ms::io::ImportedRegion region_;
};
