#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "tavri/ms/Quantity.h"  // a member by value

namespace tavri::ms {
class IStorage;
}

/// Imports the intervals of a Rastovue result list as an m/z interval object of the open
/// project. For now it shows nothing; its contents arrive with the import GUI.
class ImportVrlFileDialog : public QDialog {
  Q_OBJECT

public:
  /// The m/z values of the project's mass axis and its interval width.
  ImportVrlFileDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                      const tavri::ms::Quantity& intervalWidth, QWidget* parent);
  ~ImportVrlFileDialog() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<double> massAxis_;
  tavri::ms::Quantity intervalWidth_;
};
