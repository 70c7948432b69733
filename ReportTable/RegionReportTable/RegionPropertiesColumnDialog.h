#pragma once

#include <QDialog>
#include <memory>
#include <vector>

namespace tavri::ms {
class AttributeRegion;
}
class QDialogButtonBox;
class QListWidget;

namespace Ui {
class RegionPropertiesColumnDialog;
}

/// Chooses region attributes, listed by name in ascending order; OK only with one checked.
class RegionPropertiesColumnDialog : public QDialog {
  Q_OBJECT

 public:
  RegionPropertiesColumnDialog(std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes,
                               QWidget* parent = nullptr);
  ~RegionPropertiesColumnDialog() override;

  /// The checked attributes, top to bottom.
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> getCheckedAttributes() const;
  QListWidget* getList() const;
  QDialogButtonBox* getButtonBox() const;

 public Q_SLOTS:
  void onItemChanged();

 private:
  std::unique_ptr<Ui::RegionPropertiesColumnDialog> ui_;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes_;
};
