#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavri::ms::io {

/// A JSON document in the property tree's shape, held in its own text and a few words per value
/// instead of a few hundred bytes: every value is a node, every name and text lies in the
/// document's text, decoded in place. A value is its text (numbers, true, false and null as
/// written, empty for objects and arrays) and its members in file order, each with its name
/// (empty in arrays).
class CompactJsonTree {
public:
  using Node = std::uint32_t;
  static constexpr Node kNone = ~Node{0};

  /// Bounds that read() checks as it goes, before the stack or the tree grows past them.
  struct Limits {
    int maxNesting;          ///< objects and arrays inside each other
    std::uint64_t maxBytes;  ///< what bytes() may reach
  };

  enum class Outcome { kRead, kTooDeep, kTooLarge };

  /// Reads the document of the text, which the tree then keeps. kTooDeep when an object or array
  /// lies deeper than maxNesting, kTooLarge when the tree would hold more than maxBytes; the tree
  /// is then empty, as it is after an error. Errors are the property tree's JSON reader's
  /// (json_parser_error, for a text without file name), with its texts and line numbers.
  [[nodiscard]] Outcome read(std::string text, const Limits& limits);

  /// The memory the tree holds: its text and the room for its nodes.
  std::uint64_t bytes() const;
  /// The size of the text read.
  std::uint64_t textSize() const { return text_.size(); }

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
  std::string text_;
};

}  // namespace tavri::ms::io
