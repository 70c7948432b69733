#pragma once

#include <memory>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace Ui {
class PageRangeWidget;
}

/// A page-range edit with an icon that shows a check mark while the text is acceptable.
class PageRangeWidget : public QWidget {
  Q_OBJECT
public:
  explicit PageRangeWidget(QWidget* parent = nullptr);
  ~PageRangeWidget() override;

  /// The tool tip's name of what is picked ("components", "loadings").
  void setItemName(const QString& name);
  /// The 0-based indices below itemCount that the text names.
  std::vector<std::uint64_t> getPages(std::uint64_t itemCount) const;

public Q_SLOTS:
  void on_pageRangeEdit_textChanged(const QString& text);

private:
  std::unique_ptr<Ui::PageRangeWidget> ui_;
  void setIcon(const QString& resource);

};
