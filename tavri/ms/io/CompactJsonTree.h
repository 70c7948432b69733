#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavri::ms::io {

/// A JSON document read by the property tree's JSON grammar into the property tree's shape, held
/// in a few words per value instead of a few hundred: every value is a node, every text lies in
/// one buffer. A value is its text (numbers, true, false and null as written, empty for objects
/// and arrays) and its members in file order, each with its name (empty in arrays).
class CompactJsonTree {
public:
  using Node = std::uint32_t;
  static constexpr Node kNone = ~Node{0};

  /// The document of the text; valueCount, the number of values expected, reserves room. Errors
  /// are the property tree's JSON reader's, for a text without file name.
  static CompactJsonTree parse(const std::string& text, std::size_t valueCount);

  Node root() const { return 0; }
  std::string_view name(Node node) const;
  std::string_view text(Node node) const;
  /// The first member, or kNone.
  Node first(Node node) const { return nodes_[node].first; }
  /// The next member of the same value, or kNone.
  Node next(Node node) const { return nodes_[node].next; }
  std::size_t size(Node node) const;
  /// The first member of that name, or kNone.
  Node find(Node node, std::string_view name) const;

private:
  class Builder;

  struct Entry {
    std::uint32_t name = 0;
    std::uint32_t nameSize = 0;
    std::uint32_t text = 0;
    std::uint32_t textSize = 0;
    Node first = kNone;
    Node next = kNone;
  };

  std::vector<Entry> nodes_;
  std::string texts_;
};

}  // namespace tavri::ms::io
