#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::test {

/// The rows below the parent as "Name[child child]" texts joined by a space: the shape of a
/// tree in one comparable line. Top-level rows keep their order; rows below them are listed by
/// name, as the project lists sub-regions and values by their random ids.
QString regionTreeText(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex());
/// The same with each row's check state after its name: "+" checked, "~" partly, "-" unchecked.
QString regionTreeCheckText(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex());
/// The names of the rows below the parent in the model's row order.
QStringList regionTreeRowNames(const QAbstractItemModel& model, const QModelIndex& parent);
/// The names of every row, depth first, with "-" before the rows that cannot be chosen.
QStringList regionTreeOfferedRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex());
/// The first row (depth first) whose name is the text; invalid when there is none.
QModelIndex regionTreeRow(const QAbstractItemModel& model, const QString& name,
                          const QModelIndex& parent = QModelIndex());

/// The regions' names, in the list's order.
std::vector<std::string> regionNames(const std::vector<ms::AbstractRegionPtr>& regions);

}  // namespace tavri::test
