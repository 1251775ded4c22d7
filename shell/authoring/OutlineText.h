#pragma once

#include <QString>

#include <string>

#include "authoring/TextEdit.h"

class QLineEdit;
class QPlainTextEdit;

namespace ardo {

// The bytes of a span of the test's UTF-8 text as a QString; empty for a span outside it.
QString SpanText(const std::string& utf8Text, TextSpan span);

// What a form shows of a span: its content without the white space around it, which is
// also what the edits of a form's text replace.
QString ContentText(const std::string& utf8Text, TextSpan span);

// A text field holds line breaks as "\n" alone: a text written with "\r\n" is shown
// without the "\r", and what the teacher typed gets "\r\n" back where the text had it, so
// that a file written on Windows keeps its line ends.
QString ForTextField(const QString& text);
QString WithLineEndsOf(const QString& typed, const QString& original);

// Shows a value the text now holds in a field, leaving the field alone when it already
// shows it, so that a teacher typing there keeps the cursor and the undo of the field.
void ShowInField(QLineEdit* field, const QString& value);
void ShowInField(QPlainTextEdit* field, const QString& value);

}  // namespace ardo
