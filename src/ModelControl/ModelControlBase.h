#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

#include "tavri/ms/StorageObject.h"

class StorageObjectComboBox;
namespace Ui {
class ModelControlBase;
}

/// A collapsible section of the side panel: a header with the expand arrow, icon, title and a
/// chooser of one stored object; a body that opens with an animation; a resize handle under it.
class ModelControlBase : public QWidget {
  Q_OBJECT

public:
  explicit ModelControlBase(QWidget* parent = nullptr);
  ~ModelControlBase() override;

  QWidget* getContentWidget() const;
  StorageObjectComboBox* getObjectComboBox() const;

  void setTitle(const QString& text);
  void setIcon(const QPixmap& pixmap);
  void setToolTipText(const QString& text);
  const QString& getToolTipText() const { return toolTipText_; }
  void setObjectComboBoxVisible(bool visible);
  void setResizable(bool resizable);
  void setExpandable(bool expandable);
  void setDefaultHeight(int height);

  void toggleExpanded();
  void animateItemsHeight(int height);

  bool isExpanded() const { return expanded_; }
  int getItemsHeight() const { return itemsHeight_; }

  virtual void setModel(QObject* model);
  /// The size the body takes when fitted to its content.
  virtual QSize expandedSizeHint();

public Q_SLOTS:
  void onObjectChanged(tavri::ms::StorageObjectPtr obj);
  virtual void onCurrentObjectChanged(tavri::ms::StorageObjectPtr ptr) = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  QObject* model_ = nullptr;

private:
  void setSectionHeight(int itemsHeight, int handleHeight);

  std::unique_ptr<Ui::ModelControlBase> ui_;
  QString toolTipText_;
  bool expanded_ = false;
  int defaultHeight_ = 50;
  int itemsHeight_ = 50;
  int previousItemsHeight_ = 0;
  double lastMouseX_ = 0;
  double lastMouseY_ = 0;
  bool resizing_ = false;
  bool resizable_ = true;
  bool expandable_ = true;
};
