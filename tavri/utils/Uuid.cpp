/*
 * Builds a fresh random generator for each call, so calls share no state.
 */
#include "tavri/utils/Uuid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tavri::utils {

std::string generateUuid() {
  boost::uuids::random_generator generator;
  return boost::uuids::to_string(generator());
}

}  // namespace tavri::utils
