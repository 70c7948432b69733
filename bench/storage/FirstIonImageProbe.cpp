// One fresh process's first ion image of a project: opens the project as the program does,
// reads the ion image of one bin as the program's ion images read their bins (a block of rows
// of "images", each image a block of its own), the same bin again and a second bin, and prints
// "open_ms,first_ms,repeat_ms,second_ms". ProjectFirstIonImage (ProjectBuildBench.cpp) and
// bench/reference/first_ion_image.py start it once per run, so that every first read happens
// in a new process, as when the program has just opened a project.
//   build/bench/tavri_first_image_probe <project> <bin> <second bin>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"

namespace {

double firstImageMilliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The image of the bin in a new block, as h5py hands every read a new array.
float firstImageRead(const tavri::ms::SpectraGroup& group, std::uint64_t bin) {
  tavri::ms::RowMajorIntensityBlock block;
  group.getIntensities(block, bin, bin, 0, tavri::ms::SpectraGroup::kToEnd);
  return block.data()[0] + block.data()[block.data().size() - 1];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <project> <bin> <second bin>\n", argv[0]);
    return 2;
  }
  try {
    const std::uint64_t bin = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t second = std::strtoull(argv[3], nullptr, 10);
    auto start = std::chrono::steady_clock::now();
    const auto storage = tavri::ms::storage::hdf5::HDF5Storage::open(argv[1]);
    const auto group = storage->getSpectraGroups();
    const double open = firstImageMilliseconds(start);
    start = std::chrono::steady_clock::now();
    float sum = firstImageRead(*group, bin);
    const double first = firstImageMilliseconds(start);
    start = std::chrono::steady_clock::now();
    sum += firstImageRead(*group, bin);
    const double repeat = firstImageMilliseconds(start);
    start = std::chrono::steady_clock::now();
    sum += firstImageRead(*group, second);
    const double other = firstImageMilliseconds(start);
    std::printf("%.4f,%.4f,%.4f,%.4f\n", open, first, repeat, other);
    return sum == -1.0F ? 1 : 0;  // keeps the reads
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
