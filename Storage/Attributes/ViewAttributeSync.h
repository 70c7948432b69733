#pragma once

#include <QObject>

#include <memory>

namespace tavri::ms {
class IStorage;
}

/// Keeps the attribute columns of the region tree views in step with the open project.
/// Until the region trees exist it has no views to keep and does nothing.
class ViewAttributeSync : public QObject {
  Q_OBJECT

public:
  explicit ViewAttributeSync(QObject* parent = nullptr);
  ~ViewAttributeSync() override;

  /// Takes a newly opened project.
  void setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage);
  /// Writes changed column positions into the project.
  void saveVisualOrder();
  /// Forgets the attributes and the project.
  void clear();

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};
