#pragma once

#include <QString>

/// An error text as a user reads it. The library's assertions write the source position, the
/// failed condition and a backtrace into their texts ("<source>:<line>: <message> (<condition>)"
/// and the backtrace block), also when another text wraps them: those parts are for the
/// developer, so they go to the details and the message keeps the rest.
class ErrorText {
public:
  explicit ErrorText(const QString& text);
  /// A message put together by the caller, with the details of the error it was made from.
  ErrorText(const QString& message, const QString& details);

  /// The text without source positions, conditions and backtraces.
  const QString& getMessage() const { return message_; }
  /// The whole text when anything was taken out of it; empty otherwise.
  const QString& getDetails() const { return details_; }

private:
  QString message_;
  QString details_;
};
