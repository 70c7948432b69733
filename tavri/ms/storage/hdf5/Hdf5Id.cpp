/*
 * Every way of making an id from text, random and hashed ids included, ends in the one constructor
 * that refuses "/".
 */
#include "tavri/ms/storage/hdf5/Hdf5Id.h"

#include "tavri/Assert.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/utils/Base64.h"
#include "tavri/utils/Md5.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::storage::hdf5 {

// Empty text passes the check and gives the root id.
Hdf5Id::Hdf5Id(const std::string& id) : id_(id) {
  if (id_.find('/') != std::string::npos) {
    throw Hdf5Exception("Hdf5Id: Constructed id contained  \"/\": " + id_);
  }
}

// The pointer must not be null: std::string reads up to the terminating zero.
Hdf5Id::Hdf5Id(const char* id) : Hdf5Id(std::string(id)) {}

Hdf5Id Hdf5Id::generate() { return Hdf5Id(utils::generateUuid()); }

// The Base64 alphabet includes "/", so the replacement must come before the constructor, which
// would otherwise throw for some digests.
Hdf5Id Hdf5Id::hashed() const {
  TAVRI_ASSERT(!id_.empty(), "Root element shoud not be hashed.");
  utils::Md5 md5;
  md5.update(id_);
  md5.finalize();
  return Hdf5Id(utils::replaceAll(utils::encodeBase64(md5.getBinaryDigest()), "/", "_"));
}

}  // namespace tavri::ms::storage::hdf5
