/*
 * Reduces an array of values to one table cell per m/z interval. setIntervals, run by the
 * constructor and again for new rows, stores for each row the bins of the minimum, maximum, first,
 * last and centre, from which data works out the cell on request. The index vectors have one entry
 * per interval, and -1 in the maximum's entry marks a row without bins. What a cell shows, how it
 * sorts and whether it carries stars or a coloured background hang on the content type fixed at
 * construction.
 */
#include "ReportTable/MzReportTable/StorageObjectTableColumn.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "ReportTable/MzReportTable/MzReportTableRole.h"

namespace {

// StorageObjectTableModel::hasIncompatibleCells compares cells with these two texts by literal, so
// a change here must be made there as well, spelling included.
const char* const kStorageObjectTableColumnNoData = "No Data";
const char* const kStorageObjectTableColumnAmbiguous = "Ambigous Data";

}  // namespace

StorageObjectTableColumn::StorageObjectTableColumn(QString header, QString objectName, int precision, char format,
                                                   std::vector<double> mzAxis, std::vector<double> values,
                                                   const tavri::ms::MzRange::Range& intervals, int contentType,
                                                   std::vector<double> extraValues)
    : MzTableColumn(std::move(header), std::move(objectName), precision, format),
      mzAxis_(std::move(mzAxis)),
      values_(std::move(values)),
      extraValues_(std::move(extraValues)),
      contentType_(contentType) {
  // A shorter value array must not be read past its end.
  if (values_.size() < mzAxis_.size()) mzAxis_.resize(values_.size());
  setIntervals(intervals);
}

void StorageObjectTableColumn::setIntervals(const tavri::ms::MzRange::Range& intervals) {
  const std::size_t count = intervals.size();
  maxIndex_.assign(count, -1);
  minIndex_.assign(count, -1);
  firstIndex_.assign(count, INT_MAX);
  lastIndex_.assign(count, -1);
  centroidIndex_.assign(count, -1);
  // The axis ascends, so the bins of an interval are one run found by bisection: the cost is
  // the bins inside the intervals, not intervals × bins.
  const auto begin = mzAxis_.begin();
  const auto end = mzAxis_.end();
  for (std::size_t i = 0; i < count; ++i) {
    const double lower = intervals[i].lower();
    const double upper = intervals[i].upper();
    const double centre = lower + (upper - lower) / 2;
    // The first bin at or above the centre, not the nearest: on an axis of 100, 101, 102 the
    // interval 100.2 to 101.2 has its centre at 100.7 and takes bin 1.
    const auto centroid = std::lower_bound(begin, end, centre);
    if (centroid != end) centroidIndex_[i] = static_cast<int>(centroid - begin);
    for (auto it = std::lower_bound(begin, end, lower); it != end && *it <= upper; ++it) {
      const int j = static_cast<int>(it - begin);
      const double value = values_[static_cast<std::size_t>(j)];
      // Strict comparisons keep the lowest bin when values tie, which decides the m/z shown for
      // types 1 and 3.
      if (maxIndex_[i] == -1 || value > values_[static_cast<std::size_t>(maxIndex_[i])]) maxIndex_[i] = j;
      if (minIndex_[i] == -1 || value < values_[static_cast<std::size_t>(minIndex_[i])]) minIndex_[i] = j;
      firstIndex_[i] = std::min(firstIndex_[i], j);
      lastIndex_[i] = std::max(lastIndex_[i], j);
    }
  }
}

// Bounds are exclusive: p = 0.01 earns one star, not two.
int StorageObjectTableColumn::starCount(double p) {
  if (p < 0.001) return 3;
  if (p < 0.01) return 2;
  if (p < 0.05) return 1;
  return 0;
}

QVariant StorageObjectTableColumn::displayValue(std::size_t row) const {
  // Past this check a row has at least one bin, so its minimum, maximum, first and last are all
  // valid indexes.
  if (maxIndex_[row] == -1) return QString(kStorageObjectTableColumnNoData);
  const auto at = [](const std::vector<double>& array, int index) {
    // Gives NaN instead of reading past the end, which matters for extraValues_: its length is
    // never matched to the axis.
    return index >= 0 && static_cast<std::size_t>(index) < array.size() ? array[static_cast<std::size_t>(index)] : NAN;
  };
  const int maxIndex = maxIndex_[row];
  const int minIndex = minIndex_[row];
  const int centroid = centroidIndex_[row];
  switch (contentType_) {
    case 0:
      return at(values_, minIndex);
    case 1:
      return at(mzAxis_, minIndex);
    case 2:
      return at(values_, maxIndex);
    case 3:
      return at(mzAxis_, maxIndex);
    case 4:
      return area(row);
    case 5:
    case 8: {
      // No bin at or above the centre: the interval reaches past the axis.
      if (centroid < 0) return QString(kStorageObjectTableColumnNoData);
      const double value = at(values_, centroid);
      // Distance from 0.5 either way: 0.2 and 0.8 both give 0.3.
      return contentType_ == 5 ? value : std::abs(value - 0.5);
    }
    case 6: {
      const double p = at(values_, minIndex);
      if (p < 0.001) return QString("<0.001");
      if (p < 0.01) return QString("<0.01");
      if (p < 0.05) return QString("<0.05");
      return QString(">=0.05");
    }
    case 7: {
      const double low = at(values_, minIndex);
      const double high = at(values_, maxIndex);
      // Written as a negated equality so that NaN counts as ambiguous too.
      if (!(low == high)) return QString(kStorageObjectTableColumnAmbiguous);
      return low;
    }
    case 9:
      return at(extraValues_, maxIndex);
    default:
      return {};
  }
}

QVariant StorageObjectTableColumn::area(std::size_t row) const {
  const int first = firstIndex_[row];
  const int last = lastIndex_[row];
  if (first > last) return QVariant(0);
  const auto f = static_cast<std::size_t>(first);
  const auto l = static_cast<std::size_t>(last);
  if (f == l) {
    // A lone bin gets half the gap to each neighbour as its width; at an end of the axis the
    // missing side adds 0.
    const double before = f >= 1 ? (mzAxis_[f] - mzAxis_[f - 1]) * 0.5 : 0;
    const double after = f + 1 < mzAxis_.size() ? (mzAxis_[f + 1] - mzAxis_[f]) * 0.5 : 0;
    return (before + after) * values_[f];
  }
  double sum = 0;
  for (std::size_t k = f; k < l; ++k) {
    // Trapezoid between neighbouring bins with negative values raised to 0: values 2 and 4 at m/z
    // 100 and 100.5 add 1.5.
    sum += (std::max(values_[k], 0.0) + std::max(values_[k + 1], 0.0)) * 0.5 * (mzAxis_[k + 1] - mzAxis_[k]);
  }
  return sum;
}

QVariant StorageObjectTableColumn::stars(std::size_t row) const {
  const QPixmap filled(":/MzRangeTable/FilledStar");
  const QPixmap empty(":/MzRangeTable/EmptyStar");
  const int width = filled.width();
  QPixmap picture(width * 3, filled.height());
  picture.fill(QColor(255, 255, 255, 0));
  // Valid only for a row with bins; data checks this before calling.
  const int earned = starCount(values_[static_cast<std::size_t>(minIndex_[row])]);
  QPainter painter(&picture);
  for (int k = 0; k < 3; ++k) painter.drawPixmap(k * width, 0, k < earned ? filled : empty);
  painter.end();
  return picture;
}

QVariant StorageObjectTableColumn::data(const QModelIndex& index, int role) const {
  const int r = index.row();
  const bool inside = r >= 0 && static_cast<std::size_t>(r) < maxIndex_.size();
  // For a negative row this wraps to a huge number, so it is used only behind the inside check.
  const auto row = static_cast<std::size_t>(r);
  switch (role) {
    case Qt::DisplayRole:
      return inside ? displayValue(row) : QVariant();
    case Qt::DecorationRole:
      if (contentType_ != 6 || !inside || maxIndex_[row] == -1) return {};
      return stars(row);
    case Qt::BackgroundRole: {
      if (contentType_ != 7 || !inside || maxIndex_[row] == -1) return {};
      const double low = values_[static_cast<std::size_t>(minIndex_[row])];
      const double high = values_[static_cast<std::size_t>(maxIndex_[row])];
      if (low == high) return {};
      return QBrush(QColor(255, 128, 128, 255));
    }
    case SortRole: {
      if (!inside) return {};
      // An interval without data sorts as 0 in every type; the rating sorts by its text.
      if (maxIndex_[row] == -1) return 0.0;
      QVariant value = displayValue(row);
      // Other texts, such as the ambiguous mark, sort as 0 so that the sort values of those
      // columns stay numeric.
      if (contentType_ == 6 || value.type() != QVariant::String) return value;
      return 0.0;
    }
    default:
      return formatData(role);
  }
}
