#pragma once

#include <memory>

#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// An open dataset of an HDF5File. Copies share it; it is closed when the last copy goes, by
/// close(), or when its file closes, whichever comes first. A closed dataset refuses every use.
class Hdf5DataSet {
public:
  /// A handle to no dataset.
  Hdf5DataSet();
  ~Hdf5DataSet();
  Hdf5DataSet(const Hdf5DataSet&);
  Hdf5DataSet& operator=(const Hdf5DataSet&);

  bool isOpen() const;
  /// The path it was opened at; the root for a handle to no dataset.
  Hdf5Path getPath() const;
  /// Closes the dataset for every copy.
  void close();

private:
  friend class HDF5File;
  struct State;
  explicit Hdf5DataSet(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace tavri::ms::storage::hdf5
