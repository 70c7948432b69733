#pragma once

#include <memory>
#include <QWidget>
#include <vector>

class ContentTypeCheckBox;

namespace Ui {
class StandardObjectColumnWidget;
}

/// The column choices of a result kind, one check box each, in the order added.
class StandardObjectColumnWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StandardObjectColumnWidget(QWidget* parent = nullptr);
  ~StandardObjectColumnWidget() override;

  void addChoice(const QString& text, int contentType, bool checked, char format, int precision);
  int choiceCount() const { return static_cast<int>(choices_.size()); }
  /// Null for an index outside the list.
  ContentTypeCheckBox* choice(int index) const;
  bool anyChecked() const;

 private:
  std::unique_ptr<Ui::StandardObjectColumnWidget> ui_;
  std::vector<ContentTypeCheckBox*> choices_;
};
