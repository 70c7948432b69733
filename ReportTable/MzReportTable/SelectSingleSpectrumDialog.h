#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QListWidget;

namespace Ui {
class SelectSingleSpectrumDialog;
}

/// Chooses among the spectra shown in the main window, and the single-spectrum quantities.
class SelectSingleSpectrumDialog : public QDialog {
  Q_OBJECT

 public:
  /// Invalid spots (all bits set) get no row.
  explicit SelectSingleSpectrumDialog(const std::vector<std::uint64_t>& spots, QWidget* parent = nullptr);
  ~SelectSingleSpectrumDialog() override;

  /// The checked spots, top to bottom.
  std::vector<std::uint64_t> getSelectedSpots() const;
  QCheckBox* getIntensityCheckBox() const;
  QCheckBox* getMzCheckBox() const;
  QCheckBox* getAucCheckBox() const;
  QListWidget* getSpectrumList() const;

 public Q_SLOTS:
  /// Stays open without a checked quantity or without a checked spectrum.
  void accept() override;

 private:
  std::unique_ptr<Ui::SelectSingleSpectrumDialog> ui_;
};
