#pragma once

class QWidget;
class QtCallback;

/// Asks the user "Do you really want to cancel?"; the work behind the callback waits while the
/// user decides, so nothing is written meanwhile that a Yes throws away. On Yes the callback is
/// cancelled before the work goes on. True on Yes.
bool confirmCancel(QWidget* parent, QtCallback& callback);
