#include "shell/authoring/OutlineText.h"

#include "authoring/OutlineEdits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace ardo {

QString SpanText(const std::string& utf8Text, TextSpan span) {
    if (span.to > utf8Text.size() || span.from > span.to) return {};
    return QString::fromUtf8(utf8Text.data() + span.from, static_cast<qsizetype>(span.size()));
}

QString ContentText(const std::string& utf8Text, TextSpan span) {
    if (span.to > utf8Text.size() || span.from > span.to) return {};
    return SpanText(utf8Text, ContentOf(utf8Text, span));
}

QString ForTextField(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString WithLineEndsOf(const QString& typed, const QString& original) {
    if (!original.contains(QStringLiteral("\r\n"))) return typed;
    QString text = ForTextField(typed);
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void ShowInField(QLineEdit* field, const QString& value) {
    if (field->text() == value) return;
    const QSignalBlocker blocker(field);
    const int cursor = field->cursorPosition();
    field->setText(value);
    if (field->hasFocus()) field->setCursorPosition(std::min(cursor, int(value.size())));
}

void ShowInField(QPlainTextEdit* field, const QString& text) {
    const QString value = ForTextField(text);
    if (field->toPlainText() == value) return;
    const QSignalBlocker blocker(field);
    const int cursor = field->textCursor().position();
    field->setPlainText(value);
    if (field->hasFocus()) {
        QTextCursor moved = field->textCursor();
        moved.setPosition(std::min(cursor, int(field->document()->characterCount()) - 1));
        field->setTextCursor(moved);
    }
}

}  // namespace ardo
