#include "tavri/ms/storage/hdf5/Hdf5DataSet.h"

#include "tavri/ms/storage/hdf5/Hdf5Handle.h"

namespace tavri::ms::storage::hdf5 {

Hdf5DataSet::Hdf5DataSet() = default;

Hdf5DataSet::Hdf5DataSet(std::shared_ptr<State> state) : state_(std::move(state)) {}

Hdf5DataSet::~Hdf5DataSet() = default;

Hdf5DataSet::Hdf5DataSet(const Hdf5DataSet&) = default;

Hdf5DataSet& Hdf5DataSet::operator=(const Hdf5DataSet&) = default;

bool Hdf5DataSet::isOpen() const { return state_ && state_->id.load() >= 0; }

Hdf5Path Hdf5DataSet::getPath() const { return state_ ? state_->path : Hdf5Path(); }

void Hdf5DataSet::close() {
  if (state_) state_->close();
}

}  // namespace tavri::ms::storage::hdf5
