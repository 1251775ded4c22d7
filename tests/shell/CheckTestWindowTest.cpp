// "Проверить тест…" in the start dialog: the findings window of the selected test, its rows
// with line and column, copying them, and the password of an encoded test. The catalogue
// shows a UTF-8 test's title as written.
//
// With ARDO_SCREENSHOTS set to a folder, the findings window is saved there as a PNG file.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "documents/TestSource.h"
#include "shell/authoring/FindingsWindow.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/start/StartDialog.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

// A UTF-8 test with characters outside Windows-1251 in its title and two best answers.
const char kFaultyTest[] =
    "<html><head><title>Корень √ и ≤</title></head>\n"
    "<mark score=\"0\">2</mark>\n"
    "<body>\n"
    "<division inquire=\"1\">\n"
    "<question>√4 = ?<answer score=\"1\">2<answer score=\"1\">-2\n"
    "</division>\n"
    "</body></html>\n";

const char kCleanTest[] =
    "<html><head><title>Шифр</title></head><mark score=\"0\">2</mark><body>\n"
    "<division><question>Q<answer score=\"1\">A<answer score=\"0\">B</division></body></html>";

FindingsWindow* OpenFindingsWindow() {
    FindingsWindow* window = nullptr;
    WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            window = qobject_cast<FindingsWindow*>(widget);
            if (window != nullptr && window->isVisible()) return true;
        }
        window = nullptr;
        return false;
    });
    return window;
}

QStringList Rows(FindingsWindow& window) {
    QStringList rows;
    auto* list = window.findChild<QListWidget*>(QStringLiteral("findingsList"));
    for (int i = 0; list != nullptr && i < list->count(); ++i) rows.append(list->item(i)->text());
    return rows;
}

}  // namespace

class CheckTestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findingsOfTheSelectedTest();
    void encodedTestAsksItsPassword();

private:
    std::unique_ptr<StartDialog> MakeDialog();
    QComboBox* TestBox(StartDialog& dialog) {
        return dialog.findChild<QComboBox*>(QStringLiteral("testBox"));
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_startFolder;
    std::unique_ptr<RecordedMessages> m_messages;
};

void CheckTestWindowTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    WriteFile(m_folder->filePath(QStringLiteral("корень.q")), kFaultyTest);
    TestSource encoded;
    encoded.LoadMarkup(kCleanTest);
    std::ofstream out(
        QFile::encodeName(m_folder->filePath(QStringLiteral("secret.q"))).toStdString(),
        std::ios::binary);
    QCOMPARE(encoded.Save(out, true, "pass7"), 0);
    out.close();
    m_startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_messages = std::make_unique<RecordedMessages>();
}

void CheckTestWindowTest::cleanup() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FindingsWindow*>(widget) != nullptr) widget->close();
    }
    m_messages.reset();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
}

std::unique_ptr<StartDialog> CheckTestWindowTest::MakeDialog() {
    auto dialog = std::make_unique<StartDialog>(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), std::string(),
        nullptr);
    dialog->Initialise();
    dialog->show();
    return dialog;
}

void CheckTestWindowTest::findingsOfTheSelectedTest() {
    auto dialog = MakeDialog();
    QComboBox* tests = TestBox(*dialog);
    QCOMPARE(tests->itemText(0), QStringLiteral("Корень √ и ≤"));  // as written, no references
    tests->setCurrentIndex(0);
    dialog->findChild<QAction*>(QStringLiteral("actionCheckTest"))->trigger();

    FindingsWindow* window = OpenFindingsWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Проверка теста — Корень √ и ≤"));
    const QStringList rows = Rows(*window);
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Строка 1, столбец 27 — замечание:\nФайл в UTF-8")),
             qPrintable(rows[0]));
    QVERIFY2(rows[1].startsWith(QStringLiteral("Строка 5, столбец 1 — ошибка:\nВсе ответы")),
             qPrintable(rows[1]));
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("findingsSummary"))
                ->text()
                .contains(QStringLiteral("Ошибок: 1, предупреждений: 0.")));
    SaveScreenshot(*window, QStringLiteral("findings-window.png"));

    // Copying gives the rows as ardo-tool check prints them: the selected ones, or all.
    const QString path = m_folder->filePath(QStringLiteral("корень.q"));
    window->findChild<QPushButton*>(QStringLiteral("findingsCopy"))->click();
    const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 2);
    QVERIFY2(copied[1].startsWith(path + QStringLiteral(":5:1: ошибка: Все ответы")),
             qPrintable(copied[1]));
    window->findChild<QListWidget*>(QStringLiteral("findingsList"))->item(0)->setSelected(true);
    QCOMPARE(window->CopiedText().count('\n'), 1);
    QVERIFY(m_messages->Texts().isEmpty());
}

void CheckTestWindowTest::encodedTestAsksItsPassword() {
    auto dialog = MakeDialog();
    TestBox(*dialog)->setCurrentIndex(1);  // Шифр
    for (const QString& password : {QStringLiteral("pass7"), QString()}) {
        WhenIdle([password] {
            auto* passwordDialog = WaitForModal<PasswordDialog>();
            QVERIFY(passwordDialog);
            if (password.isEmpty()) {
                passwordDialog->reject();
                return;
            }
            passwordDialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))
                ->setText(password);
            passwordDialog->accept();
        });
        dialog->findChild<QAction*>(QStringLiteral("actionCheckTest"))->trigger();
        FindingsWindow* window = OpenFindingsWindow();
        QVERIFY(window);
        const QStringList rows = Rows(*window);
        if (password.isEmpty()) {
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows[0].contains(QStringLiteral("без пароля проверено только то")),
                     qPrintable(rows[0]));
        } else {
            QVERIFY2(rows.isEmpty(), qPrintable(rows.join('|')));
            QVERIFY(window->findChild<QLabel*>(QStringLiteral("findingsSummary"))
                        ->text()
                        .startsWith(QStringLiteral("Ошибок не найдено.")));
        }
        window->close();  // hidden at once, deleted later; the next look skips it
    }
}

ARDO_SHELL_TEST_MAIN(CheckTestWindowTest)
#include "CheckTestWindowTest.moc"
