#include "tavri/ms/tools/ITool.h"

#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::tools {

ITool::ITool(std::string name) : name_(std::move(name)) {}

bool ITool::fail(Callback& callback, const std::string& text) {
  callback.error(text);
  return false;
}

bool ITool::mustStop(Callback& callback) { return callback.hasError() || callback.isCancelled(); }

void ITool::addCreatedObject(const std::shared_ptr<StorageObject>& object) {
  object->setMetaInformation(metaInformation_);
  createdObjects_.push_back(object);
}

bool ITool::finishRun(IStorage& storage, Callback& callback) {
  storage.flush();
  callback.finished();
  return true;
}

}  // namespace tavri::ms::tools
