#pragma once

#include <QAbstractNativeEventFilter>

/// While active, refuses the session's request to log off or shut down, so that a running
/// analysis and an open project are not cut off.
class PreventShutdownEventFilter : public QAbstractNativeEventFilter {
public:
  PreventShutdownEventFilter();
  ~PreventShutdownEventFilter() override;

  void setActive(bool active);
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
  bool active_ = false;
};
