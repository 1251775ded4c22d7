#include "shell/common/MessageBox.h"

#include <QAbstractButton>

#include <deque>
#include <utility>

#include "shell/common/Cp1251Text.h"

namespace ardo {

namespace {

MessageBox::Handler& CurrentHandler() {
    static MessageBox::Handler handler;
    return handler;
}

std::deque<QMessageBox::StandardButton>& QueuedAnswers() {
    static std::deque<QMessageBox::StandardButton> answers;
    return answers;
}

// The buttons' Russian names, whether or not Qt's translations are installed.
void NameButtons(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char16_t*> names[] = {
        {QMessageBox::Save, u"Сохранить"}, {QMessageBox::Discard, u"Не сохранять"},
        {QMessageBox::Cancel, u"Отмена"},  {QMessageBox::Yes, u"Да"},
        {QMessageBox::No, u"Нет"},         {QMessageBox::Ok, u"ОК"},
    };
    for (const auto& [button, name] : names) {
        if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf16(name));
    }
}

}  // namespace

QString MessageBox::ApplicationName() {
    return QStringLiteral("Ardo");
}

void MessageBox::ShowPlain(const QString& text, QWidget* parent) {
    Show(parent, ApplicationName(), text, QMessageBox::Warning);
}

void MessageBox::ShowPlain(std::string_view cp1251Text, QWidget* parent) {
    ShowPlain(FromCp1251(cp1251Text), parent);
}

void MessageBox::Show(QWidget* parent, const QString& caption, const QString& text,
                      QMessageBox::Icon icon) {
    if (const Handler& handler = CurrentHandler()) {
        handler(Shown{caption, text, icon});
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QMessageBox::StandardButton MessageBox::Ask(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    auto& answers = QueuedAnswers();
    if (const Handler& handler = CurrentHandler()) {
        handler(Shown{ApplicationName(), text, QMessageBox::Question});
    }
    if (!answers.empty()) {
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (CurrentHandler()) return defaultButton;
    QMessageBox box(QMessageBox::Question, ApplicationName(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    NameButtons(box);
    const int pressed = box.exec();
    return static_cast<QMessageBox::StandardButton>(pressed);
}

void MessageBox::QueueAnswer(QMessageBox::StandardButton answer) {
    QueuedAnswers().push_back(answer);
}

void MessageBox::ClearAnswers() {
    QueuedAnswers().clear();
}

void MessageBox::SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

}  // namespace ardo
