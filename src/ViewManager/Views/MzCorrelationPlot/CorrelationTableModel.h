#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

/// A fixed table of texts with a background colour and a sort key per cell (user role), and
/// header labels: the pairwise correlations of the m/z images.
class CorrelationTableModel : public QAbstractItemModel {
  Q_OBJECT

public:
  CorrelationTableModel(std::size_t rows, std::size_t columns, QObject* parent = nullptr);

  /// Cells outside the table are ignored.
  void setCell(std::size_t row, std::size_t column, const QString& text, const QColor& color);
  void setSortKey(std::size_t row, std::size_t column, const QString& key);
  void setHeaders(const QStringList& horizontal, const QStringList& vertical);

  /// Display text, background brush (none before a colour was set) and sort key (user role).
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;

private:
  struct Cell {
    QString text;
    QColor color;
    QString sortKey;
  };
  Cell* cellAt(std::size_t row, std::size_t column);

  std::size_t rows_;
  std::size_t columns_;
  std::vector<Cell> cells_;
  QStringList horizontalHeaders_;
  QStringList verticalHeaders_;
};
