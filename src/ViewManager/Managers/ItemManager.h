#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"

class TavriLabModel;
class TemporaryRegionModel;

/// Keeps the view items of the spatial views in step with the GUI model: one item per shown
/// object, made when its model appears and deleted when it goes, kept in the drawing order of
/// the kinds (optical image, m/z images, component images, labels, regions and previews), and
/// given the view-wide display settings.
class ItemManager : public QObject {
  Q_OBJECT

public:
  explicit ItemManager(QObject* parent = nullptr);
  ~ItemManager() override;

  /// Follows the model's signals. Items for objects already shown come with their models'
  /// next signals, except the m/z images, which get theirs at once.
  void setModel(TavriLabModel* model);
  const std::vector<std::unique_ptr<AbstractViewItem>>& getItems() const { return items_; }
  /// Stored for new items and on every item; nothing is rebuilt.
  void setThreeDEnabled(bool enabled);
  /// Rebuilds every denoiseable item with the named level inside a bulk change, behind a
  /// progress dialog when there are more than four of them. The current name does nothing.
  void setDenoising(const QString& name);
  const QString& getDenoising() const { return denoising_; }
  /// Stored for new region items and given to every region item.
  void setLineWidth(double width);
  void setShowRegionBorder(bool show);
  void setShowRegionInner(bool show);
  bool isShowRegionBorder() const { return showRegionBorder_; }
  bool isShowRegionInner() const { return showRegionInner_; }
  int countDenoiseableItems() const;
  bool hasRegisteredImageItem() const;
  /// Appends the item and sorts the list stably by kind: the new item ends its kind.
  void addItem(std::unique_ptr<AbstractViewItem> item);

Q_SIGNALS:
  void itemAdded();
  void itemRemoved();
  void itemBulkChangeStart();
  void itemBulkChangeEnd();
  void itemOrderChanged();
  void currentMzItemChanged(AbstractViewItem* item);

public Q_SLOTS:
  void onMzImageModelAdded(int idx);
  void onMzImageModelDestroyed(QObject* model);
  void onMzImageModelChanged();
  void onMzImageModelSelectionChanged();
  void onMzImageModelMoved(int from, int to);
  void onRegionModelAdded(int idx);
  void onPreviewRegionModelAdded(int idx);
  void onRegionModelDestroyed(QObject* model);
  void onOpticalImageChanged();
  void onLabelsChanged();
  void onComponentAnalysisChanged();
  void onComponentAnalysisImageDestroyed(QObject* model);
  void onInterpolationChanged(bool b);
  void startBulkChange();
  void stopBulkChange();

private:
  void addRegionItem(TemporaryRegionModel* region, bool preview);
  /// Removes and deletes the first item of the class for which the predicate holds; false when
  /// none did.
  template <typename Item, typename Predicate>
  bool removeFirst(Predicate predicate);

  TavriLabModel* model_ = nullptr;
  std::vector<QMetaObject::Connection> modelConnections_;
  std::vector<std::unique_ptr<AbstractViewItem>> items_;
  QString denoising_ = "None";
  bool inBulkChange_ = false;
  bool threeD_ = false;
  bool showRegionBorder_ = true;
  bool showRegionInner_ = false;
  bool interpolation_ = false;
  double lineWidth_ = 2.0;
};
