#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <boost/numeric/interval.hpp>  // intervals held by value

#include "tavri/ms/MzRange.h"  // the row intervals in the interface

/// One column of the m/z report table: one value per row interval.
class MzTableColumn {
 public:
  MzTableColumn(QString header, QString objectName, int precision, char format);
  virtual ~MzTableColumn();
  MzTableColumn(const MzTableColumn&) = delete;
  MzTableColumn& operator=(const MzTableColumn&) = delete;

  /// Takes the row intervals and recomputes what the column derives from them.
  virtual void setIntervals(const tavri::ms::MzRange::Range& intervals) = 0;
  /// The cell of the index's row for an item role.
  virtual QVariant data(const QModelIndex& index, int role) const = 0;

  const QString& getHeader() const { return header_; }
  const QString& getObjectName() const { return objectName_; }
  int getPrecision() const { return precision_; }
  char getFormat() const { return format_; }

 protected:
  /// The precision and format roles every column answers; invalid for other roles.
  QVariant formatData(int role) const;

 private:
  QString header_;
  QString objectName_;
  int precision_;
  char format_;
};
