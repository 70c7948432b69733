#include "tests/src/Modules/TaskReports.h"

#include <memory>

#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"

namespace tavri::test {

TaskReports::TaskReports() {
  // Emitted by schedule under the processor's lock: the task has not started yet.
  connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask, this, [this](std::shared_ptr<Task> task) {
    connect(&task->callback, &QtCallback::errorOccured, this, [this](QString text) { errors.push_back(text); },
            Qt::QueuedConnection);
    connect(&task->callback, &QtCallback::warningOccured, this, [this](QString text) { warnings.push_back(text); },
            Qt::QueuedConnection);
  });
}

}  // namespace tavri::test
