#pragma once

#include <QColor>

#include <memory>
#include <string>

#include "src/Model/ModelsBase.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms {
class AbstractRegion;
}

/// A stored region as the GUI shows it: names, display colour, spots and outline. Persists
/// nothing; the selected regions are such models.
class TemporaryRegionModel : public ModelsBase, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  TemporaryRegionModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~TemporaryRegionModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Shows the region (none: nothing). The region already shown changes nothing; otherwise
  /// `regionChanged`, then the region's stored colour, then `nameChanged` when a name changed.
  virtual void setRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& region);
  virtual std::shared_ptr<tavri::ms::AbstractRegion> getRegion() const { return region_; }
  virtual const tavri::ms::SpotList& getSpots() const { return *spots_; }
  /// The spots as the region's handle keeps them, shared and never changed: showing another
  /// region brings its own list.
  std::shared_ptr<const tavri::ms::SpotList> getSharedSpots() const { return spots_; }
  virtual const tavri::ms::PolygonSet& getPolygons() const { return polygons_; }
  virtual QColor getColor() const { return color_; }
  /// Announces the colour only while a region is shown.
  virtual void setColor(const QColor& color);

public Q_SLOTS:
  void clear() override;
  /// False, and cleared, when the region is gone from the project; true while it is there.
  bool update() override;

Q_SIGNALS:
  void nameChanged();
  void regionChanged();
  void colorChanged(QColor color);

protected:
  /// Stores the colour; false when it is the one already shown.
  bool storeColor(const QColor& color);

private:
  QColor color_{255, 0, 0, 255};
  std::shared_ptr<tavri::ms::AbstractRegion> region_;
  // The handle's own list: the root region's 10^6 spots are 8 MB, and the views' image layout
  // knows a list it has seen before by its address.
  std::shared_ptr<const tavri::ms::SpotList> spots_;
  tavri::ms::PolygonSet polygons_;
};
