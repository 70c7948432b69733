#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavri::ms::reporting {

/// A node of a report tree: a title, a description and the elements below it, which it owns.
class Element {
public:
  Element(std::string title, std::string description, std::vector<std::unique_ptr<Element>> children);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  /// The element's kind, which is also its CSS class.
  virtual std::string getClassName() const = 0;
  virtual bool hasChildren() const;

  const std::string& getTitle() const { return title_; }
  const std::string& getDescription() const { return description_; }
  const std::vector<std::unique_ptr<Element>>& getChildren() const { return children_; }

private:
  std::string title_;
  std::string description_;
  std::vector<std::unique_ptr<Element>> children_;
};

}  // namespace tavri::ms::reporting
