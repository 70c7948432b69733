#include "tavri/ms/io/CompactJsonTree.h"

#include <boost/property_tree/json_parser/detail/narrow_encoding.hpp>
#include <boost/property_tree/json_parser/detail/parser.hpp>
#include <boost/property_tree/json_parser/detail/read.hpp>

#include <limits>

#include "tavri/TavriException.h"

namespace tavri::ms::io {

// The parser's callbacks, building the same shape as the property tree's own ones.
class CompactJsonTree::Builder {
public:
  using char_type = char;

  Builder(CompactJsonTree& tree, std::size_t textSize, std::size_t valueCount) : tree_(tree) {
    // Texts never grow on unescaping; reserved room is not memory until it is written.
    tree_.texts_.reserve(textSize);
    tree_.nodes_.reserve(valueCount);
  }

  void on_null() { append(newValue(), "null"); }
  void on_boolean(bool value) { append(newValue(), value ? "true" : "false"); }
  template <typename Range>
  void on_number(Range units) {
    append(newValue(), view(units));
  }
  void on_begin_number() { target_ = newValue(); }
  void on_digit(char unit) { append(target_, std::string_view(&unit, 1)); }
  void on_end_number() {}
  void on_begin_string() { target_ = newValue(); }
  template <typename Range>
  void on_code_units(Range units) {
    append(target_, view(units));
  }
  void on_code_unit(char unit) { append(target_, std::string_view(&unit, 1)); }
  void on_end_string() {}
  void on_begin_array() { beginContainer(kArray); }
  void on_end_array() { endContainer(); }
  void on_begin_object() { beginContainer(kObject); }
  void on_end_object() { endContainer(); }

private:
  enum Kind { kArray, kObject, kKey, kLeaf };
  struct Layer {
    Kind kind;
    Node node;
    Node last;
  };
  // Where code units go: the pending member name, or a node's text.
  static constexpr Node kKeyTarget = kNone;

  // The parser's ranges run over the text itself.
  template <typename Range>
  static std::string_view view(const Range& units) {
    return std::string_view(units.begin(), static_cast<std::size_t>(units.end() - units.begin()));
  }

  void beginContainer(Kind kind) {
    newTree();
    stack_.back().kind = kind;
  }

  void endContainer() {
    if (stack_.back().kind == kLeaf) stack_.pop_back();
    stack_.pop_back();
  }

  Node addNode(std::uint32_t name, std::uint32_t nameSize) {
    if (tree_.nodes_.size() >= kNone) throw TavriException("The JSON document holds too many values.");
    Entry entry;
    entry.name = name;
    entry.nameSize = nameSize;
    entry.text = offset();
    tree_.nodes_.push_back(entry);
    return static_cast<Node>(tree_.nodes_.size() - 1);
  }

  void link(Layer& parent, Node child) {
    if (parent.last == kNone) {
      tree_.nodes_[parent.node].first = child;
    } else {
      tree_.nodes_[parent.last].next = child;
    }
    parent.last = child;
  }

  Node newTree() {
    if (stack_.empty()) {
      const Node root = addNode(0, 0);
      stack_.push_back({kLeaf, root, kNone});
      return root;
    }
    Layer& top = stack_.back();
    if (top.kind == kLeaf) {
      stack_.pop_back();
      return newTree();
    }
    // In an object the parser always gives the member's name first.
    const bool member = top.kind == kKey;
    const Node child = member ? addNode(keyName_, keySize_) : addNode(offset(), 0);
    if (member) top.kind = kObject;
    link(top, child);
    stack_.push_back({kLeaf, child, kNone});
    return child;
  }

  Node newValue() {
    if (stack_.empty()) return newTree();
    Layer& top = stack_.back();
    if (top.kind == kLeaf) {
      stack_.pop_back();
      return newValue();
    }
    if (top.kind == kObject) {
      top.kind = kKey;
      keyName_ = offset();
      keySize_ = 0;
      return kKeyTarget;
    }
    return newTree();
  }

  std::uint32_t offset() const {
    if (tree_.texts_.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw TavriException("The JSON document holds too much text.");
    }
    return static_cast<std::uint32_t>(tree_.texts_.size());
  }

  void append(Node target, std::string_view units) {
    tree_.texts_.append(units);
    const auto size = static_cast<std::uint32_t>(units.size());
    if (target == kKeyTarget) {
      keySize_ += size;
    } else {
      tree_.nodes_[target].textSize += size;
    }
  }

  CompactJsonTree& tree_;
  std::vector<Layer> stack_;
  std::uint32_t keyName_ = 0;
  std::uint32_t keySize_ = 0;
  Node target_ = kNone;
};

CompactJsonTree CompactJsonTree::parse(const std::string& text, std::size_t valueCount) {
  namespace detail = boost::property_tree::json_parser::detail;
  CompactJsonTree tree;
  Builder builder(tree, text.size(), valueCount);
  detail::utf8_utf8_encoding encoding;
  detail::parser<Builder, detail::utf8_utf8_encoding, const char*, const char*> parser(builder, encoding);
  parser.set_input(std::string(), detail::make_minirange(text.data(), text.data() + text.size()));
  parser.parse_value();
  parser.finish();
  return tree;
}

std::string_view CompactJsonTree::name(Node node) const {
  return std::string_view(texts_.data() + nodes_[node].name, nodes_[node].nameSize);
}

std::string_view CompactJsonTree::text(Node node) const {
  return std::string_view(texts_.data() + nodes_[node].text, nodes_[node].textSize);
}

std::size_t CompactJsonTree::size(Node node) const {
  std::size_t count = 0;
  for (Node member = first(node); member != kNone; member = next(member)) ++count;
  return count;
}

CompactJsonTree::Node CompactJsonTree::find(Node node, std::string_view name) const {
  for (Node member = first(node); member != kNone; member = next(member)) {
    if (this->name(member) == name) return member;
  }
  return kNone;
}

}  // namespace tavri::ms::io
