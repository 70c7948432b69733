/*
 * Holds a signed number of milliseconds and turns it into words. toApproximateString() takes the
 * largest unit reached from magnitude(), moves down to one the format names, lets parts() split
 * the span into counts and has unitString() word one or two of them. The unit flags are single
 * bits in order of size, so a right shift gives the next smaller unit and the bit's position the
 * index of its count; a new unit has to fit that scheme.
 */
#include "Common/QTimeSpan.h"

#include <QCoreApplication>
#include <QSharedData>
#include <QtDebug>

#include <array>
#include <cstdlib>
#include <limits>

// Shared between copies of a span through the d pointer until one of them writes.
class QTimeSpanPrivate : public QSharedData {
public:
  qint64 interval = 0;
  // While this is invalid, magnitude() stops at weeks and parts() refuses months and years.
  QDateTime reference;
};

namespace {

struct QTimeSpanFixedUnit {
  Qt::TimeSpanUnit unit;
  qint64 length;
};

// Largest first: the order in which parts are filled.
constexpr std::array<QTimeSpanFixedUnit, 6> QTimeSpanFixedUnits{{
    {Qt::Weeks, 604800000},
    {Qt::Days, 86400000},
    {Qt::Hours, 3600000},
    {Qt::Minutes, 60000},
    {Qt::Seconds, 1000},
    {Qt::Milliseconds, 1},
}};

}  // namespace

QTimeSpan::QTimeSpan(qint64 msecs) : d(new QTimeSpanPrivate) {
  d->interval = msecs;
}

// Defaulted here because copying and destroying d needs the complete QTimeSpanPrivate.
QTimeSpan::QTimeSpan(const QTimeSpan& other) = default;
QTimeSpan& QTimeSpan::operator=(const QTimeSpan& other) = default;
QTimeSpan::~QTimeSpan() = default;

qint64 QTimeSpan::toMSecs() const {
  return d->interval;
}

QDateTime QTimeSpan::referenceDate() const {
  return d->reference;
}

Qt::TimeSpanUnit QTimeSpan::magnitude() const {
  const qint64 a = d->interval < 0 ? -d->interval : d->interval;
  if (a < 1000) return Qt::Milliseconds;
  if (a < 60000) return Qt::Seconds;
  if (a < 3600000) return Qt::Minutes;
  if (a < 86400000) return Qt::Hours;
  if (a < 604800000) return Qt::Days;
  if (!d->reference.isValid()) return Qt::Weeks;
  // 366 days are 31622400000 ms, so one more is longer than any calendar year and needs no date
  // arithmetic.
  if (a >= 31622400001LL) return Qt::Years;
  const QDateTime end = d->reference.addMSecs(d->interval);
  // A negative span ends before the reference; the two dates are put in time order so that the
  // same forward step tests either sign.
  const QDateTime first = d->interval < 0 ? end : d->reference;
  const QDateTime last = d->interval < 0 ? d->reference : end;
  if (first.addYears(1) <= last) return Qt::Years;
  if (first.addMonths(1) <= last) return Qt::Months;
  return Qt::Weeks;
}

bool QTimeSpan::parts(int* msecondsPtr, int* secondsPtr, int* minutesPtr, int* hoursPtr,
                      int* daysPtr, int* weeksPtr, int* monthsPtr, int* yearsPtr) const {
  if ((monthsPtr || yearsPtr) && !d->reference.isValid()) {
    qWarning() << "Can not request month or year parts of a QTimeSpan without a valid reference "
                  "date.";
    return false;
  }
  qint64 rest = d->interval;
  if (yearsPtr || monthsPtr) {
    // Calendar units against the reference date; never used by the program itself.
    QDateTime cursor = d->reference;
    const QDateTime end = d->reference.addMSecs(d->interval);
    const int direction = d->interval < 0 ? -1 : 1;
    if (yearsPtr) {
      int years = 0;
      // Steps while the next step does not pass end. A negative span steps backwards and gets
      // negative counts.
      while (direction * cursor.addYears(direction).msecsTo(end) >= 0) {
        cursor = cursor.addYears(direction);
        years += direction;
      }
      *yearsPtr = years;
    }
    if (monthsPtr) {
      int months = 0;
      while (direction * cursor.addMonths(direction).msecsTo(end) >= 0) {
        cursor = cursor.addMonths(direction);
        months += direction;
      }
      *monthsPtr = months;
    }
    // What the whole years and months leave over, measured from where the cursor stopped.
    rest = cursor.msecsTo(end);
  }
  // Same order as QTimeSpanFixedUnits, since the loop pairs the two by index.
  int* const fixed[] = {weeksPtr, daysPtr, hoursPtr, minutesPtr, secondsPtr, msecondsPtr};
  for (std::size_t i = 0; i < QTimeSpanFixedUnits.size(); ++i) {
    if (!fixed[i]) continue;
    const qint64 length = QTimeSpanFixedUnits[i].length;
    const qint64 magnitude = rest < 0 ? -rest : rest;
    // Milliseconds asked for alone reach this limit after about 24.9 days. Larger units filled
    // before the refusal keep their counts.
    if (magnitude / length >= std::numeric_limits<int>::max()) {
      qWarning() << "out of range" << length;
      return false;
    }
    *fixed[i] = static_cast<int>(rest / length);
    // Division and remainder both round toward zero and keep the sign: -125000 ms gives -2
    // minutes, then -5 seconds.
    rest %= length;
  }
  return true;
}

QString QTimeSpan::toApproximateString(int suppressSecondUnitLimit,
                                       Qt::TimeSpanFormat format) const {
  if (format == Qt::TimeSpanFormat()) return QString();

  int primary = magnitude();
  while (primary > 0 && !format.testFlag(static_cast<Qt::TimeSpanUnit>(primary))) primary >>= 1;

  int secondary = 0;
  int primaryCount = 0;
  int secondaryCount = 0;
  if (primary > 0) {
    // Looks for the next smaller unit the format names, which need not be the adjacent one: hours
    // can pair with seconds.
    if (primary >= Qt::Seconds) {
      secondary = primary >> 1;
      while (secondary > 0 && !format.testFlag(static_cast<Qt::TimeSpanUnit>(secondary))) {
        secondary >>= 1;
      }
    }
    std::array<int, 8> counts{};
    auto want = [&](Qt::TimeSpanUnit unit, int index) {
      return format.testFlag(unit) ? &counts[static_cast<std::size_t>(index)] : nullptr;
    };
    // A format with months or years fails here without a reference date, and the text is empty.
    if (!parts(want(Qt::Milliseconds, 0), want(Qt::Seconds, 1), want(Qt::Minutes, 2),
               want(Qt::Hours, 3), want(Qt::Days, 4), want(Qt::Weeks, 5), want(Qt::Months, 6),
               want(Qt::Years, 7))) {
      qDebug() << "false result from parts function";
      return QString();
    }
    // Turns a flag into its bit position, Minutes (4) into 2. The loop needs exactly one bit set,
    // hence the test of secondary before its call.
    auto countOf = [&](int unit) {
      int index = 0;
      while ((1 << index) != unit) ++index;
      return counts[static_cast<std::size_t>(index)];
    };
    primaryCount = countOf(primary);
    if (secondary > 0) secondaryCount = countOf(secondary);
  }

  // With a limit of 3, 125000 ms reads "2 minutes, 5 seconds" but 185000 ms just "3 minutes". A
  // negative span has no count above 0, so it gets one unit unless the limit is negative too.
  const bool twoUnits =
      (primaryCount > 0 && secondaryCount > 0 && primaryCount < suppressSecondUnitLimit) ||
      (suppressSecondUnitLimit < 0 && secondary > 0);
  if (twoUnits) {
    return unitString(static_cast<Qt::TimeSpanUnit>(primary), primaryCount) + ", " +
           unitString(static_cast<Qt::TimeSpanUnit>(secondary), secondaryCount);
  }
  // primary is 0 when the format has no unit small enough; unitString() then returns an empty
  // text.
  return unitString(static_cast<Qt::TimeSpanUnit>(primary), primaryCount);
}

QString QTimeSpan::unitString(Qt::TimeSpanUnit unit, int count) {
  auto text = [count](const char* one, const char* many) {
    QString result = QCoreApplication::translate("QTimeSpanPrivate", count == 1 ? one : many,
                                                 nullptr, count);
    // The translator replaces %n for counts of 0 and above only; a negative span's count
    // would otherwise show as "%n".
    if (count < 0) result.replace(QLatin1String("%n"), QString::number(count));
    return result;
  };
  switch (unit) {
    case Qt::Milliseconds: return text("1 millisecond", "%n milliseconds");
    case Qt::Seconds: return text("1 second", "%n seconds");
    case Qt::Minutes: return text("1 minute", "%n minutes");
    case Qt::Hours: return text("1 hour", "%n hours");
    case Qt::Days: return text("1 day", "%n days");
    case Qt::Weeks: return text("1 week", "%n weeks");
    case Qt::Months: return text("1 month", "%n months");
    case Qt::Years: return text("1 year", "%n years");
    default: return QString();
  }
}
