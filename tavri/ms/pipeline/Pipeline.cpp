/*
 * Runs the owned items one at a time in sweeps over a list of those still pending. An item fed by
 * one added after it is passed over at first and gets its turn in a later sweep, once its input
 * has arrived.
 */
#include "tavri/ms/pipeline/Pipeline.h"

#include <sstream>
#include <string>
#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "tavri/ForwardStepCallback.h"
#include "tavri/LoggingCallback.h"

namespace tavri::ms::pipeline {

Pipeline::~Pipeline() {
  // In the order they were added, which std::list's own destructor leaves open.
  while (!items_.empty()) {
    items_.pop_front();
  }
}

void Pipeline::execute(Callback& callback) {
  std::list<PipelineItem*> pending;
  for (const auto& item : items_) {
    pending.push_back(item.get());
  }
  const std::size_t count = pending.size();
  ForwardStepCallback stepCallback(callback, count, 0);
  if (pending.empty()) {
    callback.finished();
    return;
  }
  for (;;) {
    std::size_t ran = 0;
    for (auto it = pending.begin(); it != pending.end();) {
      PipelineItem& item = **it;
      // The readiness report goes into the warning, not to the caller as an error.
      std::ostringstream log;
      LoggingCallback readiness(log);
      readiness.setLogTime(false);
      if (!item.canExecute(readiness)) {
        callback.warning(boost::core::demangle(typeid(item).name()) + " can not be executed. " + log.str());
        ++it;
        continue;
      }
      // Counts items run, not positions in the list: with 5 items and 3 still pending this is step
      // 3.
      const std::size_t step = count - pending.size() + 1;
      stepCallback.nextStep("Running step " + std::to_string(step) + " of " + std::to_string(count));
      item.run(stepCallback);
      it = pending.erase(it);
      ++ran;
      // Leaves before the finished report, even when this was the last item.
      if (callback.hasError() || callback.isCancelled()) {
        return;
      }
    }
    // Without this exit, items that wait on each other would be swept forever.
    if (ran == 0) {
      callback.error("Invalid internal pipeline state");
      return;
    }
    if (pending.empty()) {
      callback.finished();
      return;
    }
  }
}

}  // namespace tavri::ms::pipeline
