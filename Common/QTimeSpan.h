#pragma once

#include <QDateTime>
#include <QFlags>
#include <QSharedDataPointer>
#include <QString>

namespace Qt {
/// Units of a time span; combined into a format.
enum TimeSpanUnit {
  NoUnit = 0,
  Milliseconds = 0x0001,
  Seconds = 0x0002,
  Minutes = 0x0004,
  Hours = 0x0008,
  Days = 0x0010,
  Weeks = 0x0020,
  Months = 0x0040,
  Years = 0x0080
};
Q_DECLARE_FLAGS(TimeSpanFormat, TimeSpanUnit)
}  // namespace Qt
Q_DECLARE_OPERATORS_FOR_FLAGS(Qt::TimeSpanFormat)

class QTimeSpanPrivate;

/// A length of time in milliseconds that says itself in words, approximately
/// ("2 minutes, 5 seconds"). Months and years need a reference date, which no one sets here.
class QTimeSpan {
public:
  explicit QTimeSpan(qint64 msecs = 0);
  QTimeSpan(const QTimeSpan& other);
  QTimeSpan& operator=(const QTimeSpan& other);
  ~QTimeSpan();

  qint64 toMSecs() const;
  QDateTime referenceDate() const;

  /// The largest unit the span's length reaches (by its absolute value).
  Qt::TimeSpanUnit magnitude() const;

  /// Fills the requested units, largest first; time of a unit not asked for flows into the
  /// next smaller one. False (with a warning) for months or years without a reference date
  /// or when a count does not fit an int.
  bool parts(int* msecondsPtr, int* secondsPtr = nullptr, int* minutesPtr = nullptr,
             int* hoursPtr = nullptr, int* daysPtr = nullptr, int* weeksPtr = nullptr,
             int* monthsPtr = nullptr, int* yearsPtr = nullptr) const;

  /// At most two units of the format; the second only while the first count is below the
  /// limit and the second count is above 0 (a negative limit always gives two).
  /// Empty when the span is shorter than the format's smallest unit.
  QString toApproximateString(int suppressSecondUnitLimit = 3,
                              Qt::TimeSpanFormat format = Qt::Seconds | Qt::Minutes | Qt::Hours |
                                                          Qt::Days | Qt::Weeks) const;

  /// The unit's text for a count ("1 minute", "5 minutes"); empty for anything but one unit.
  static QString unitString(Qt::TimeSpanUnit unit, int count);

private:
  QSharedDataPointer<QTimeSpanPrivate> d;
};
