#pragma once

#include <QByteArray>
#include <QObject>

/// Owns one connection given by its four parts (the SIGNAL and SLOT texts), makes it at
/// construction and takes it away and back on request, so that a widget can mirror another
/// without echoing. Once either end is destroyed it leaves the connection alone; destroying
/// the blocker does not take the connection away.
class SignalBlocker : public QObject {
  Q_OBJECT
public:
  SignalBlocker(QObject* sender, const char* signal, QObject* receiver, const char* method);

  void block();
  /// Callers pair each block with one unblock: it does not test for an existing connection.
  void unblock();

public Q_SLOTS:
  void disable();

private:
  QObject* sender_;
  QByteArray signal_;
  QObject* receiver_;
  QByteArray method_;
  bool disabled_ = false;
};
