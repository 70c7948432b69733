#pragma once

#include <QIdentityProxyModel>

/// Shows only the first two headers of its source; the left view of the m/z report table
/// shows the interval columns through it.
class TwoColumnProxy : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit TwoColumnProxy(QObject* parent = nullptr);

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};
