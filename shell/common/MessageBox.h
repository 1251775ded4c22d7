#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace ardo {

// Every message box of the program goes through here, so that tests can take the messages
// instead of a modal box that would block them.
class MessageBox {
public:
    // What one message box showed.
    struct Shown {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    using Handler = std::function<void(const Shown&)>;

    // The caption of plain messages: the application's name.
    static QString ApplicationName();

    // A plain message: the application's name as caption, OK, the exclamation icon.
    static void ShowPlain(const QString& text, QWidget* parent = nullptr);
    // The same for a Windows-1251 text from the core.
    static void ShowPlain(std::string_view cp1251Text, QWidget* parent = nullptr);
    // A message box with its own caption and icon and an OK button.
    static void Show(QWidget* parent, const QString& caption, const QString& text,
                     QMessageBox::Icon icon);

    // A question with the application's name as caption and the buttons given, in
    // Russian; returns the button pressed (Escape gives Cancel, or the default button
    // without one). While an answer is queued the box is not shown and the answer is taken;
    // while a handler is set the question goes to it and, with no answer queued, the
    // default button is the answer, so that no test ever waits on the box.
    static QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
    static void QueueAnswer(QMessageBox::StandardButton answer);
    static void ClearAnswers();

    // While a handler is set, boxes are handed to it and not shown. An empty handler shows
    // them again.
    static void SetHandler(Handler handler);
};

}  // namespace ardo
