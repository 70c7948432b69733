/*
 * Appends one list of stored objects to another and pushes the result.
 */
#include "tavri/ms/pipeline/JoinStorageObjectLists.h"

#include "tavri/ms/StorageObject.h"

namespace tavri::ms::pipeline {

JoinStorageObjectLists::JoinStorageObjectLists() {
  registerInput(firstInput_, 1, "");
  registerInput(secondInput_, 1, "");
}

void JoinStorageObjectLists::execute(Callback& callback) {
  callback.status(0, 0, "Joining object lists");
  // Works on a copy, since the held list may be shared with other receivers of the same push.
  std::vector<std::shared_ptr<StorageObject>> joined = *firstInput_.get();
  joined.insert(joined.end(), secondInput_.get()->begin(), secondInput_.get()->end());
  joinedOutput_.push(joined);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
