#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "tavri/ms/StorageObject.h"  // for StorageObjectPtr

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
namespace tavri::ms {
class Region;
}

/// Asks where a drawn region goes, its name, colour and comments. It offers the operations of
/// the project's save dialog that the spatial views use, so that dialog can take its place.
/// OK is enabled while a parent region is chosen and the name is not blank.
class SavePolygonRegionDialog : public QDialog {
  Q_OBJECT

public:
  using Filter = std::function<bool(const tavri::ms::StorageObjectPtr&)>;

  explicit SavePolygonRegionDialog(const std::shared_ptr<tavri::ms::Region>& rootRegion, QWidget* parent = nullptr);
  ~SavePolygonRegionDialog() override;

  /// The info label shows only when the text is not empty.
  void setInfoText(const QString& text);
  void setNamePlaceholderText(const QString& text);
  /// The tree leaves out every region for which the filter is true, with the regions below it.
  void setRegionFilter(Filter filter);
  /// The region chosen in the tree; null when none.
  std::shared_ptr<tavri::ms::Region> getSelectedRegion() const;
  QString getName() const;
  QColor getColor() const { return color_; }
  void setColor(const QColor& color);
  /// Writes the comments, when there are any, as the object's "Comments".
  void saveMetaInformation(const tavri::ms::StorageObjectPtr& object) const;

private Q_SLOTS:
  void onChooseColor();
  void updateOkButton();

private:
  void fillTree();

  std::shared_ptr<tavri::ms::Region> rootRegion_;
  std::vector<std::shared_ptr<tavri::ms::Region>> shownRegions_;
  Filter filter_;
  QColor color_{255, 0, 0};
  QLabel* infoLabel_;
  QTreeWidget* regionTree_;
  QLineEdit* nameEdit_;
  QPushButton* colorButton_;
  QPlainTextEdit* commentsEdit_;
  QDialogButtonBox* buttons_;
};
