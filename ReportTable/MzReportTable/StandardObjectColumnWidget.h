#pragma once

#include <QWidget>
#include <vector>

class ContentTypeCheckBox;
class QVBoxLayout;

/// The column choices of a result kind, one check box each, in the order added.
class StandardObjectColumnWidget : public QWidget {
  Q_OBJECT

 public:
  explicit StandardObjectColumnWidget(QWidget* parent = nullptr);

  void addChoice(const QString& text, int contentType, bool checked, char format, int precision);
  int choiceCount() const { return static_cast<int>(choices_.size()); }
  /// Null for an index outside the list.
  ContentTypeCheckBox* choice(int index) const;
  bool anyChecked() const;

 private:
  QVBoxLayout* verticalLayout_;
  std::vector<ContentTypeCheckBox*> choices_;
};
