#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace tavri::test {

/// The errors and warnings of every task scheduled while it exists, gathered on the GUI thread
/// in the order they came; they arrive before the task's end does.
class TaskReports : public QObject {
public:
  TaskReports();

  std::vector<QString> errors;
  std::vector<QString> warnings;
};

}  // namespace tavri::test
