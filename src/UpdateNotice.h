#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

/// What the update commands answer in this build: no update framework downloads or installs
/// anything here, and without a release feed nothing is looked up either; the user is told so
/// in a box instead of a click that does nothing.
class UpdateNotice {
  Q_DECLARE_TR_FUNCTIONS(UpdateNotice)

public:
  /// The box's text for the feed address the program was given (empty: none).
  static QString text(const QString& feedUrl);
  /// Shows it through the prompts.
  static void show(QWidget* parent, const QString& feedUrl);
};
