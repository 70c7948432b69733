/*
 * Renders project files, attributes and outlines as plain text, so that a test can compare a whole
 * layout with one expected string, and adds tagged groups to a file. Both dumps pass a short
 * Python program to runH5py with the project file as sys.argv[1]; they therefore show what h5py
 * finds rather than what HDF5File reports.
 */
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <iterator>
#include <stdexcept>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::test {

namespace {

// Imports nothing itself, so runH5py has to provide sys, numpy and h5py. An attribute stored as a
// one-element array prints like a plain value, because text() joins the elements it finds.
const char* const kSchemaToolsLayoutProbe =
    "def text(v):\n"
    "    if isinstance(v, numpy.ndarray):\n"
    "        return ' '.join(text(x) for x in v.flatten())\n"
    "    return v.decode() if isinstance(v, bytes) else str(v)\n"
    "def walk(g, prefix):\n"
    "    for name in sorted(g.keys()):\n"
    "        o = g[name]\n"
    "        p = prefix + '/' + name\n"
    "        if isinstance(o, h5py.Group):\n"
    "            print(p, text(o.attrs.get('type', '-')))\n"
    "            walk(o, p)\n"
    "        elif o.size <= 8:\n"
    "            print(p, '=', text(o[()]))\n"
    "        else:\n"
    "            print(p, '[%d values]' % o.size)\n"
    "walk(h5py.File(sys.argv[1], 'r'), '')\n";

}  // namespace

void addObject(ms::storage::hdf5::HDF5File& file, const std::string& path, const std::string& type,
               const std::string& name, const std::map<std::string, std::string>& tags) {
  const ms::storage::hdf5::Hdf5Path group(path);
  file.createGroup(group);
  file.setTag(group, "type", type);
  file.setTag(group, "name", name);
  // Comes after the two fixed tags, so an entry keyed "type" or "name" is the last write to that
  // tag.
  for (const auto& [tag, value] : tags) file.setTag(group, tag, value);
}

std::string sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string result;
  // "b\na" and "b\na\n" both give "a\nb\n"; an empty text stays empty.
  for (const auto& line : lines) result += line + "\n";
  return result;
}

std::string dumpPolygonSet(const ms::PolygonSet& polygons) {
  std::string text;
  for (const auto& polygon : polygons.getPolygons()) {
    for (const auto& point : polygon) text += "(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
    // The semicolon is written for an empty polygon too, so the number of polygons stays visible.
    text += ";";
  }
  return text;
}

std::string readFileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // Without this check a missing file would read as an empty string.
  if (!in) throw std::runtime_error("cannot read " + fileName);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dumpProjectLayout(const std::string& folder, const std::string& fileName) {
  return runH5py(folder, kSchemaToolsLayoutProbe, fileName);
}

std::string dumpAttributes(const std::string& folder, const std::string& fileName, const std::string& path) {
  // The path is pasted into a single-quoted Python literal, so it must contain neither a quote nor
  // a backslash.
  const std::string program =
      "def text(v):\n"
      "    if isinstance(v, numpy.ndarray):\n"
      "        return ' '.join(text(x) for x in v.flatten())\n"
      "    return v.decode() if isinstance(v, bytes) else str(v)\n"
      "o = h5py.File(sys.argv[1], 'r')['" + path +
      "']\n"
      "for name in sorted(o.attrs.keys()):\n"
      "    print(name, '=', text(o.attrs[name]))\n";
  return runH5py(folder, program, fileName);
}

}  // namespace tavri::test
