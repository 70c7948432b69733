#pragma once

#include <QApplication>

/// The program's application object. Every exception that escapes an event handler ends
/// here: it is logged, shown in an error box, and the program quits.
class TavriApplication : public QApplication {
  Q_OBJECT

public:
  TavriApplication(int& argc, char** argv);
  ~TavriApplication() override;

  /// From the main window on, error boxes carry the exception's type, text and a stack trace.
  void setDeveloperDetails(bool on);

  bool notify(QObject* receiver, QEvent* event) override;

private:
  bool developerDetails_ = false;
};
