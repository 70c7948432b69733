#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

/// A node of the dendrogram: a class (leaf) or the join of two branches. Shows the number of
/// spectra below it, the join distance of inner nodes and, for static labels, the class name.
class DendrogramItem : public QTreeWidgetItem {
public:
  DendrogramItem();
  explicit DendrogramItem(QTreeWidgetItem* parent);
  explicit DendrogramItem(QTreeWidget* parent);
  ~DendrogramItem() override;

  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;

  void setName(const QString& name) { name_ = name; }
  const QString& getName() const { return name_; }
  void setDistance(double distance) { distance_ = distance; }
  double getDistance() const { return distance_; }
  int getCount() const { return count_; }
  /// Items without spectra are hidden, not removed, so that the class indexes stay in place.
  void setCount(int count);

private:
  QString name_;
  int count_ = 0;
  double distance_ = -1.0;
};
