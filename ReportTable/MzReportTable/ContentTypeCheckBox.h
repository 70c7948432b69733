#pragma once

#include <QCheckBox>

/// A quantity the user may pick for a result column, with the column's content type, format
/// character and precision.
class ContentTypeCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  ContentTypeCheckBox(int contentType, const QString& text, char format, int precision, QWidget* parent = nullptr);

  int getContentType() const { return contentType_; }
  char getFormat() const { return static_cast<char>(format_); }
  int getPrecision() const { return precision_; }

 private:
  int contentType_;
  int format_;
  int precision_;
};
