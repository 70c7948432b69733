#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need; skips what is present.
set -euo pipefail

packages=(
  # tool chain
  cmake ninja-build ccache lld pkg-config g++ git ca-certificates
  # core library
  libboost-dev libboost-program-options-dev libboost-log-dev libboost-serialization-dev
  libboost-locale-dev libboost-iostreams-dev libboost-filesystem-dev libboost-system-dev
  libboost-thread-dev libboost-chrono-dev libboost-date-time-dev libboost-random-dev
  libhdf5-dev hdf5-tools hdf5-filter-plugin
  libxerces-c-dev libcrypto++-dev libdlib-dev libsqlite3-dev libpng-dev zlib1g-dev libpolyclipping-dev
  libopenblas-dev liblapack-dev liblapacke-dev
  rapidjson-dev  # region exchange files are read by its SAX reader in place: error codes and offsets, numbers as written
  # GUI: Qt 5, VTK 9 (through X only), libvips; Xvfb and Mesa render the GUI tests
  qtbase5-dev libqt5svg5-dev qt5-image-formats-plugins libvtk9-dev libvtk9-qt-dev libvips-dev
  libfreetype-dev  # the library under VTK's text, given a glyph cache that works
  libtbb-dev  # the thread pool under VTK's parallel loops, whose frames the views keep on one thread
  qttools5-dev qttools5-dev-tools  # lrelease and its CMake functions: the translation is built from its .ts file
  libx11-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri
  oxygen-icon-theme  # the pictures of common commands (open, save, zoom, ...); the program draws the rest
  x11-utils  # xprop: the X server of scripts/with-display.sh is checked to outlive its clients
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3-h5py python3-numpy python3-scipy python3-sklearn
  pngcheck python3-pil python3-vtk9
  xdotool  # a test presses keys in the real program's window, as its user does
  # the imzML export is checked by xmllint against the mzML schema of openms-common and by its
  # term names against the vocabularies of python3-pymzml and openms-common
  libxml2-utils openms-common python3-pymzml
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
