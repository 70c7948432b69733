#pragma once

#include <QLocale>

namespace tavri::test {

/// Makes the locale the default of the widgets made while it lives (a widget takes the default
/// when it is made), and the one before the default again when it goes.
class ScopedDefaultLocale {
public:
  explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedDefaultLocale() { QLocale::setDefault(previous_); }
  ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
  ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

  /// German (Germany) when asked, else the default as it is.
  static QLocale germanOr(bool german) { return german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(); }

private:
  const QLocale previous_;
};

}  // namespace tavri::test
