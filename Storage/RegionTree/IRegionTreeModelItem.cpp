/*
 * Keeps a tree node's row number and a non-owning pointer to its parent; whoever rearranges the
 * rows has to keep both current.
 */
#include "Storage/RegionTree/IRegionTreeModelItem.h"

IRegionTreeModelItem::IRegionTreeModelItem(int row) : row_(row) {}

IRegionTreeModelItem::~IRegionTreeModelItem() = default;

void IRegionTreeModelItem::setRow(int row) { row_ = row; }

int IRegionTreeModelItem::row() const { return row_; }

IRegionTreeModelItem* IRegionTreeModelItem::parent() const { return parent_; }

void IRegionTreeModelItem::setParent(IRegionTreeModelItem* parent) { parent_ = parent; }
