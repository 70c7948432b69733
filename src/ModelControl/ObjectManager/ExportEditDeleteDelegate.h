#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

/// Paints an export, an edit and a delete icon at the right end of each row (dots while the
/// mouse is elsewhere), names their commands in tool tips and turns left clicks on them into
/// save, edit and remove. Top-level
/// rows never get the delete icon; with skipTopLevelRows they get nothing at all.
class ExportEditDeleteDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit ExportEditDeleteDelegate(QObject* parent);

  void setSkipTopLevelRows(bool skip) { skipTopLevelRows = skip; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  /// Over an icon (or its dot) the tool tip names the icon's command.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

Q_SIGNALS:
  void save(QModelIndex index);
  void edit(QModelIndex index);
  void remove(QModelIndex index);

private:
  // Left edge of the 60-pixel icon area in the viewport; the clicks read what the last paint found.
  mutable int iconOffset = 0;
  bool skipTopLevelRows = false;
};
