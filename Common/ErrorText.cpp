#include "Common/ErrorText.h"

#include <QRegularExpression>

namespace {

const QString ErrorTextBacktraceStart = QStringLiteral("-- Tavri lib backtrace:");
const QString ErrorTextBacktraceEnd = QStringLiteral("-- end of backtrace.");

// The position is written from __FILE__ and __LINE__: a path of a source or header file, a
// colon, the line, a colon and a blank. Not inside a longer path or word.
const QRegularExpression ErrorTextSourcePosition(
    QStringLiteral(R"((?<![\w./\\-])(?:[A-Za-z]:)?[/\\]?(?:[\w.+-]+[/\\])*[\w+-][\w.+-]*\.(?:cpp|cxx|cc|c|hpp|hxx|hh|h|ipp|inl):\d+: )"));

// The failed condition closes the assertion's text right before its backtrace: the balanced
// parentheses at the end of the piece, with the blank before them. A piece that ends
// otherwise ("Object x is null.") has none.
QString errorTextWithoutCondition(QString piece) {
  int end = piece.size();
  while (end > 0 && piece[end - 1].isSpace()) --end;
  if (end == 0 || piece[end - 1] != ')') return piece;
  int depth = 0;
  for (int i = end - 1; i >= 0; --i) {
    if (piece[i] == ')') ++depth;
    if (piece[i] == '(' && --depth == 0) {
      int start = i;
      if (start > 0 && piece[start - 1] == ' ') --start;
      return piece.left(start);
    }
  }
  return piece;
}

}  // namespace

ErrorText::ErrorText(const QString& text) {
  QString message;
  int from = 0;
  while (true) {
    const int start = text.indexOf(ErrorTextBacktraceStart, from);
    if (start < 0) {
      message += text.mid(from);
      break;
    }
    message += errorTextWithoutCondition(text.mid(from, start - from));
    const int end = text.indexOf(ErrorTextBacktraceEnd, start);
    if (end < 0) {
      from = text.size();
      continue;
    }
    from = end + ErrorTextBacktraceEnd.size();
    while (from < text.size() && text[from] == '\n') ++from;
  }
  message.remove(ErrorTextSourcePosition);
  message_ = message.trimmed();
  if (message_ != text.trimmed()) details_ = text.trimmed();
}

ErrorText::ErrorText(const QString& message, const QString& details) : message_(message), details_(details) {}
