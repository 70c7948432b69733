#pragma once

#include <memory>
#include <string>

#include "tavri/ms/reporting/Element.h"
#include "tavri/ms/reporting/ImageSource.h"

namespace tavri::ms::reporting {

/// A framed picture with a caption; its source, which it owns, writes the file.
class Image : public Element {
public:
  Image(std::string title, std::string description, std::unique_ptr<ImageSource> source);
  std::string getClassName() const override;
  bool hasChildren() const override;
  ImageSource& getSource() const { return *source_; }

private:
  std::unique_ptr<ImageSource> source_;
};

}  // namespace tavri::ms::reporting
