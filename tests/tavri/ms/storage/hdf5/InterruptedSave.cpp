/*
 * Opens and changes projects in child processes, so that a kill or crash ends only the child and
 * reaches the caller as text to be turned into a count, a state or an error.
 */
#include "tests/tavri/ms/storage/hdf5/InterruptedSave.h"

#include <csignal>
#include <stdexcept>

#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::test {

std::uint64_t addRegionsAndKill(const std::string& fileName, int from, int count, int every, std::uint64_t killAt) {
  const std::string answer = answerOfChildProcess([&] {
    const auto storage = ms::storage::hdf5::HDF5Storage::open(fileName);
    const auto root = storage->getRootRegion();
    // Set after the opening, so that the opening's own writes do not count.
    ms::storage::hdf5::JournaledFile::killBeforeWrite(killAt);
    for (int i = from; i < from + count; ++i) {
      root->createSubRegion("r" + std::to_string(i), {static_cast<std::uint64_t>(i % 3)});
      // Counts from `from`, not from zero: with from 100 and every 6, it flushes after r105 and
      // r111.
      if ((i - from) % every == every - 1) storage->flush();
    }
    return std::to_string(ms::storage::hdf5::JournaledFile::getWriteCount());
  });
  // Killed before the write asked for, the child answers nothing.
  if (answer == "ended with " + std::to_string(128 + SIGKILL)) return killAt - 1;
  // An answer that does not start with a number is the child's error text, passed on in the
  // exception.
  try {
    return std::stoull(answer);
  } catch (const std::exception&) {
    throw std::runtime_error("the change of " + fileName + " failed: " + answer);
  }
}

std::string regionsOrRefusal(const std::string& fileName) {
  return answerOfChildProcess([&] {
    std::string regions;
    const std::string error = errorOf([&] {
      const auto storage = ms::storage::hdf5::HDF5Storage::open(fileName);
      regions = std::to_string(storage->getRootRegion()->getSubRegions().size()) + " regions";
    });
    return error == "no error" ? regions : error;
  });
}

}  // namespace tavri::test
