#include "shell/common/MessageBox.h"

#include <utility>

#include "shell/common/Cp1251Text.h"

namespace ardo {

namespace {

MessageBox::Handler& CurrentHandler() {
    static MessageBox::Handler handler;
    return handler;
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

void MessageBox::SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

}  // namespace ardo
