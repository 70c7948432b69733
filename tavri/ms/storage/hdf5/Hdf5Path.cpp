#include "tavri/ms/storage/hdf5/Hdf5Path.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

// One id below the level above it. Paths of nested groups share their upper levels.
struct Hdf5Path::Level {
  Level(Hdf5Id levelId, std::shared_ptr<const Level> levelAbove)
      : id(std::move(levelId)),
        above(std::move(levelAbove)),
        depth(above ? above->depth + 1 : 1),
        hash((above ? above->hash : 0) * 1000003U ^ std::hash<std::string>()(id.toString())) {}
  // Lets go of the levels above one by one: a deep path held nowhere else would otherwise be
  // freed by one nested call per level.
  ~Level() {
    std::shared_ptr<const Level> next = std::move(above);
    while (next && next.use_count() == 1) next = std::move(next->above);
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  const Hdf5Id id;
  mutable std::shared_ptr<const Level> above;  ///< mutable only for the destructor
  const std::size_t depth;
  const std::size_t hash;
};

namespace {

// The levels of a path from the first below the root down to the last.
template <typename LevelPointer>
std::vector<LevelPointer> hdf5PathLevels(LevelPointer last) {
  std::vector<LevelPointer> levels;
  for (; last; last = last->above.get()) levels.push_back(last);
  std::reverse(levels.begin(), levels.end());
  return levels;
}

}  // namespace

Hdf5Path::Hdf5Path() = default;

Hdf5Path::Hdf5Path(std::shared_ptr<const Level> last) : last_(std::move(last)) {}

Hdf5Path::Hdf5Path(const std::string& text) {
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) last_ = std::make_shared<const Level>(Hdf5Id(text.substr(start, end - start)), std::move(last_));
    start = end + 1;
  }
}

Hdf5Path::Hdf5Path(const char* text) : Hdf5Path(std::string(text)) {}

Hdf5Path Hdf5Path::append(const Hdf5Id& id) const {
  if (id.empty()) throw Hdf5Exception("Hdf5Path: Requested to add empty id to path");
  return Hdf5Path(std::make_shared<const Level>(id, last_));
}

Hdf5Path Hdf5Path::getParent() const { return last_ ? Hdf5Path(last_->above) : Hdf5Path(); }

Hdf5Id Hdf5Path::getLastId() const { return last_ ? last_->id : Hdf5Id(); }

std::size_t Hdf5Path::getDepth() const { return last_ ? last_->depth : 0; }

bool Hdf5Path::isPrefixOf(const Hdf5Path& other) const {
  const std::size_t depth = getDepth();
  if (depth > other.getDepth()) return false;
  const Level* level = other.last_.get();
  while (level && level->depth > depth) level = level->above.get();
  return *this == Hdf5Path(level ? std::shared_ptr<const Level>(other.last_, level) : nullptr);
}

std::string Hdf5Path::toString() const {
  if (!last_) return "/";
  const auto levels = hdf5PathLevels(last_.get());
  std::size_t size = 0;
  for (const Level* level : levels) size += level->id.toString().size() + 1;
  std::string text;
  text.reserve(size);
  for (const Level* level : levels) {
    text += '/';
    text += level->id.toString();
  }
  return text;
}

std::size_t Hdf5Path::Hash::operator()(const Hdf5Path& path) const { return path.last_ ? path.last_->hash : 0; }

bool operator==(const Hdf5Path& a, const Hdf5Path& b) {
  const Hdf5Path::Level* left = a.last_.get();
  const Hdf5Path::Level* right = b.last_.get();
  if (a.getDepth() != b.getDepth()) return false;
  // Paths appended to the same path meet at the shared level.
  for (; left != right; left = left->above.get(), right = right->above.get()) {
    if (left->hash != right->hash || left->id != right->id) return false;
  }
  return true;
}

bool operator<(const Hdf5Path& a, const Hdf5Path& b) {
  const auto left = hdf5PathLevels(a.last_.get());
  const auto right = hdf5PathLevels(b.last_.get());
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](const auto* x, const auto* y) { return x->id < y->id; });
}

}  // namespace tavri::ms::storage::hdf5
