#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "tavri/ms/AbstractRegion.h"  // for AbstractRegionPtr
#include "tavri/ms/StorageObject.h"   // for StorageObjectPtr

class SortedRegionTreeModel;
class StorageDictionary;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class SaveStorageObjectDialog;
}

/// Asks for the name, comments and tags of a new stored object before the caller creates it;
/// afterwards writes the tags and comments onto the new object. It creates nothing itself.
class SaveStorageObjectDialog : public QDialog {
  Q_OBJECT

public:
  /// Any kind of object: name, comments and tags.
  SaveStorageObjectDialog(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  /// A new region: name, comments, colour and the region below which it is stored; when it opens,
  /// the only region offered at the topmost level that offers any is already chosen.
  SaveStorageObjectDialog(tavri::ms::AbstractRegionPtr rootRegion, QWidget* parent);
  ~SaveStorageObjectDialog() override;

  /// The typed name, untrimmed.
  QString getName() const;
  void setName(const QString& name);
  void setNamePlaceholderText(const QString& text);
  /// The info label shows only when the text is not empty.
  void setInfoText(const QString& text);
  QColor getColor() const { return color_; }
  void setColor(const QColor& color);
  std::set<std::int32_t> getSelectedTags() const;
  /// The region of the tree's current row; null without one or on a row that is no region.
  tavri::ms::AbstractRegionPtr getSelectedRegion() const;
  /// Regions for which the predicate holds are left out (greyed, or gone with nothing offered below).
  void setRegionFilter(const std::function<bool(const tavri::ms::StorageObjectPtr&)>& filter);
  /// Offers only the regions that hold every one of the spots; an empty list changes nothing.
  void setRequiredSpots(const std::vector<std::uint64_t>& spots);
  /// Writes the checked tags and the comments onto the new object; empty ones write nothing.
  void saveMetaInformation(const tavri::ms::StorageObjectPtr& object);

public Q_SLOTS:
  /// Refuses an empty or blank name and stays open; saves tags created meanwhile.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private Q_SLOTS:
  void on_colorButton_clicked();

private:
  void warn(const QString& text);
  /// Makes the only region offered at the topmost level that offers any the current row.
  void preselectOnlyParent();

  std::unique_ptr<Ui::SaveStorageObjectDialog> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<StorageDictionary> dictionary_;
  QColor color_ = QColor(255, 0, 0);
  // The region flavour's tree; null in the other.
  SortedRegionTreeModel* regions_ = nullptr;
};
