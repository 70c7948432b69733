/*
 * Checks a page list while it is typed, working on a copy without blanks so that the user's text
 * stays unchanged. Errors before the last item are Invalid, since further typing at the end cannot
 * mend them.
 */
#include "Common/PageValidator.h"

#include <QStringList>

QValidator::State PageValidator::validate(QString& input, int&) const {
  QString text = input.simplified();
  text.remove(' ');
  if (text.isEmpty()) return Intermediate;
  const QStringList parts = text.split(',');
  State state = Acceptable;
  for (int i = 0; i < parts.size(); ++i) {
    const bool last = i == parts.size() - 1;
    const QStringList pieces = parts[i].split('-');
    if (pieces.isEmpty() || pieces.size() > 2) return Invalid;
    // A piece that is no decimal number reads as 0, which no page has.
    const uint a = pieces[0].toUInt(nullptr, 10);
    if (a == 0) {
      if (last && pieces.size() == 1 && pieces[0].isEmpty()) {
        state = Intermediate;
        continue;
      }
      return Invalid;
    }
    if (pieces.size() == 2) {
      const uint b = pieces[1].toUInt(nullptr, 10);
      if (b == 0) {
        if (last && pieces[1].isEmpty()) {
          state = Intermediate;
          continue;
        }
        return Invalid;
      }
      // "4-1" may still grow into "4-12", so a last range with too small an end is Intermediate.
      if (b <= a) {
        if (!last) return Invalid;
        state = Intermediate;
      }
    }
  }
  return state;
}
