// The encryption tool's dialogs end to end, with the file dialogs and message boxes answered
// by the tests.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "documents/TestKeyring.h"
#include "documents/TestSource.h"
#include "shell/authoring/EncryptionDialog.h"
#include "shell/authoring/NewPasswordDialog.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/common/FileDialog.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

// A small plain test, Windows-1251.
const QByteArray kPlainTest =
    "<TITLE>\xD4\xE8\xE7\xE8\xEA\xE0</TITLE>\r\n"
    "<QUESTION>2 + 2 = ?\r\n<ANSWER score=\"1\">4\r\n<ANSWER score=\"0\">5\r\n";
const QByteArray kEncodedMagic = "<Encoded Q-File>";

QString Button(EncryptionDialog& dialog, QPushButton** button) {
    *button = dialog.findChild<QPushButton*>(QStringLiteral("actionButton"));
    return (*button)->text();
}

void Click(QWidget& parent, const char* name) {
    auto* button = parent.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button != nullptr, name);
    button->click();
}

void ChooseSource(EncryptionDialog& dialog, const QString& path) {
    FileDialog::QueueAnswer(path);
    Click(dialog, "chooseSourceButton");
}

// Answers the next new-password dialog with the two texts, once it is up.
void AnswerNewPassword(const QString& password, const QString& confirmation) {
    WhenIdle([=] {
        auto* dialog = WaitForModal<NewPasswordDialog>();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        dialog->findChild<QLineEdit*>(QStringLiteral("confirmationEdit"))->setText(confirmation);
        Click(*dialog, "okButton");
    });
}

// Answers the next password dialog with the text, or cancels it.
void AnswerPassword(const QString& password, bool cancel = false) {
    WhenIdle([=] {
        auto* dialog = WaitForModal<PasswordDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->echoMode(),
                 QLineEdit::Password);
        dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        Click(*dialog, cancel ? "cancelButton" : "okButton");
    });
}

// Writes an encoded test under the password, as the tool does.
void WriteEncoded(const QString& path, const QByteArray& plain, const std::string& password) {
    TestSource source;
    source.LoadMarkup(std::string_view(plain.constData(), plain.size()));
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    QCOMPARE(source.Save(out, true, password), 0);
}

const QString kNoAction = QStringLiteral("Зашифровать/Расшифровать");

}  // namespace

class EncryptionDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void encryptsAndDecryptsInPlace();
    void encryptsIntoAnotherFile();
    void strongEncryptionSealsAndDecryptsByteForByte();
    void wrongPasswordWritesNothing();
    void cancelledPasswordWritesNothing();
    void unreadableSourceDisablesTheAction_data();
    void unreadableSourceDisablesTheAction();
    void resultThatCannotBeCreated();
    void newPasswordChecks_data();
    void newPasswordChecks();

private:
    QTemporaryDir m_dir;
};

void EncryptionDialogTest::init() {
    FileDialog::ClearAnswers();
}

void EncryptionDialogTest::encryptsAndDecryptsInPlace() {
    RecordedMessages messages;
    const QString path = m_dir.filePath(QStringLiteral("физика 7 класс.q"));
    WriteFile(path, kPlainTest);
    EncryptionDialog dialog;
    QPushButton* action = nullptr;
    QCOMPARE(Button(dialog, &action), kNoAction);
    QVERIFY(!action->isEnabled());

    ChooseSource(dialog, path);
    QCOMPARE(Button(dialog, &action), QStringLiteral("Зашифровать"));
    QVERIFY(action->isEnabled());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sourceEdit"))->text(), path);
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("resultEdit"))->text(), path);
    QCOMPARE(FileDialog::AskedFilters(), QStringList{FileDialog::TestFileFilter()});

    AnswerNewPassword(QStringLiteral("Пароль1"), QStringLiteral("Пароль1"));
    action->click();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Файл зашифрован.")});
    QCOMPARE(messages.All()[0].caption, QStringLiteral("Ardo"));
    QCOMPARE(messages.All()[0].icon, QMessageBox::Warning);
    const QByteArray encoded = ReadBytes(path);
    QVERIFY(encoded.startsWith(kEncodedMagic));
    QCOMPARE(encoded.size(), 16 + 21 + kPlainTest.size() + 2);
    QVERIFY(!encoded.contains("QUESTION"));
    // Back to the start: no paths, no action.
    QCOMPARE(Button(dialog, &action), kNoAction);
    QVERIFY(!action->isEnabled());
    QVERIFY(dialog.SourcePath().empty() && dialog.ResultPath().empty());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sourceEdit"))->text(), QString());

    messages.Clear();
    ChooseSource(dialog, path);
    QCOMPARE(Button(dialog, &action), QStringLiteral("Расшифровать"));
    AnswerPassword(QStringLiteral("Пароль1"));
    action->click();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Файл расшифрован.")});
    // Each loading appends a line break, and each saving keeps it.
    QCOMPARE(ReadBytes(path), kPlainTest + "\r\n\r\n");
    QCOMPARE(Button(dialog, &action), kNoAction);
}

void EncryptionDialogTest::encryptsIntoAnotherFile() {
    RecordedMessages messages;
    const QString source = m_dir.filePath(QStringLiteral("source.q"));
    const QString result = m_dir.filePath(QStringLiteral("result.tst"));
    WriteFile(source, kPlainTest);
    EncryptionDialog dialog;
    ChooseSource(dialog, source);
    FileDialog::QueueAnswer(result);
    Click(dialog, "chooseResultButton");
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("resultEdit"))->text(), result);
    // A new source keeps the result already chosen.
    ChooseSource(dialog, source);
    QCOMPARE(dialog.ResultPath(), QFile::encodeName(result).toStdString());

    AnswerNewPassword(QStringLiteral("abc"), QStringLiteral("abc"));
    Click(dialog, "actionButton");
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Файл зашифрован.")});
    QCOMPARE(ReadBytes(source), kPlainTest);
    TestSource decoded;
    QVERIFY(decoded.Open(QFile::encodeName(result).toStdString()));
    QVERIFY(decoded.IsEncoded());
    QCOMPARE(decoded.StoredPassword(), std::string("abc"));
}

// The option seals the test; decrypting gives the plain file back byte for byte.
void EncryptionDialogTest::strongEncryptionSealsAndDecryptsByteForByte() {
    TestKeyring::Process().Forget();
    RecordedMessages messages;
    const QString path = m_dir.filePath(QStringLiteral("надёжно.q"));
    WriteFile(path, kPlainTest);
    EncryptionDialog dialog;
    auto* strong = dialog.findChild<QCheckBox*>(QStringLiteral("strongCheck"));
    QVERIFY(strong);
    QCOMPARE(strong->text(), QStringLiteral("надёжное шифрование: пароль нужен и для запуска"));
    QVERIFY(!strong->isEnabled());
    QVERIFY(!strong->isChecked());

    ChooseSource(dialog, path);
    QVERIFY(strong->isEnabled());
    strong->setChecked(true);
    AnswerNewPassword(QStringLiteral("Пароль1"), QStringLiteral("Пароль1"));
    Click(dialog, "actionButton");
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral("Файл зашифрован надёжно: пароль нужен и для запуска "
                                        "теста.")});
    const QByteArray sealed = ReadBytes(path);
    QVERIFY(sealed.startsWith("<Sealed Q-File>\n"));
    QVERIFY(!sealed.contains("QUESTION"));
    QVERIFY(!sealed.contains("score"));

    messages.Clear();
    ChooseSource(dialog, path);
    QPushButton* action = nullptr;
    QCOMPARE(Button(dialog, &action), QStringLiteral("Расшифровать"));
    QVERIFY(!strong->isEnabled());
    AnswerPassword(QStringLiteral("пароль1"));
    action->click();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Неверно введен пароль")});
    QCOMPARE(ReadBytes(path), sealed);

    messages.Clear();
    AnswerPassword(QStringLiteral("Пароль1"));
    action->click();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Файл расшифрован.")});
    QCOMPARE(ReadBytes(path), kPlainTest);
    TestKeyring::Process().Forget();
}

void EncryptionDialogTest::wrongPasswordWritesNothing() {
    RecordedMessages messages;
    const QString path = m_dir.filePath(QStringLiteral("locked.q"));
    WriteEncoded(path, kPlainTest, "Secret");
    const QByteArray before = ReadBytes(path);
    EncryptionDialog dialog;
    ChooseSource(dialog, path);
    QPushButton* action = nullptr;
    QCOMPARE(Button(dialog, &action), QStringLiteral("Расшифровать"));

    // The letter case counts.
    AnswerPassword(QStringLiteral("secret"));
    action->click();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Неверно введен пароль")});
    QCOMPARE(ReadBytes(path), before);
    // A failed step leaves the paths and the button as they were.
    QCOMPARE(dialog.SourcePath(), QFile::encodeName(path).toStdString());
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), QStringLiteral("Расшифровать"));
}

void EncryptionDialogTest::cancelledPasswordWritesNothing() {
    RecordedMessages messages;
    const QString path = m_dir.filePath(QStringLiteral("cancel.q"));
    WriteEncoded(path, kPlainTest, "Secret");
    const QByteArray before = ReadBytes(path);
    EncryptionDialog dialog;
    ChooseSource(dialog, path);
    AnswerPassword(QStringLiteral("Secret"), true);
    Click(dialog, "actionButton");
    QVERIFY(messages.All().isEmpty());
    QCOMPARE(ReadBytes(path), before);

    // Cancelling the file dialog changes nothing either.
    ChooseSource(dialog, QString());
    QCOMPARE(dialog.SourcePath(), QFile::encodeName(path).toStdString());
}

void EncryptionDialogTest::unreadableSourceDisablesTheAction_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("no test") << QByteArray("just some words\r\n") << true;
    QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFE<\x00", 6) << true;
    QTest::newRow("encoded, too short") << QByteArray("<Encoded Q-File>\x01\x02") << true;
}

void EncryptionDialogTest::unreadableSourceDisablesTheAction() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    RecordedMessages messages;
    const QString good = m_dir.filePath(QStringLiteral("good.q"));
    WriteFile(good, kPlainTest);
    const QString bad = m_dir.filePath(QStringLiteral("bad.q"));
    QFile::remove(bad);
    if (exists) WriteFile(bad, content);

    EncryptionDialog dialog;
    ChooseSource(dialog, good);
    QPushButton* action = nullptr;
    Button(dialog, &action);
    QVERIFY(action->isEnabled());
    ChooseSource(dialog, bad);
    QCOMPARE(action->text(), kNoAction);
    QVERIFY(!action->isEnabled());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("sourceEdit"))->text(), bad);
    QVERIFY(messages.All().isEmpty());
    QCOMPARE(QFileInfo::exists(bad), exists);
}

void EncryptionDialogTest::resultThatCannotBeCreated() {
    RecordedMessages messages;
    const QString source = m_dir.filePath(QStringLiteral("keep.q"));
    WriteFile(source, kPlainTest);
    EncryptionDialog dialog;
    ChooseSource(dialog, source);
    FileDialog::QueueAnswer(m_dir.filePath(QStringLiteral("no such folder/result.q")));
    Click(dialog, "chooseResultButton");
    AnswerNewPassword(QStringLiteral("abcd"), QStringLiteral("abcd"));
    Click(dialog, "actionButton");
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Не могу открыть выходной файл")});
    QCOMPARE(ReadBytes(source), kPlainTest);
    QVERIFY(!dialog.SourcePath().empty());
}

void EncryptionDialogTest::newPasswordChecks_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString length = QStringLiteral("Пароль должен быть от 3 до 19 символов");
    QTest::newRow("2 characters") << "ab"
                                  << "ab" << length;
    QTest::newRow("3 characters") << "abc"
                                  << "abc" << QString();
    QTest::newRow("19 characters") << QString(19, 'x') << QString(19, 'x') << QString();
    QTest::newRow("20 characters") << QString(20, 'x') << QString(20, 'x') << length;
    QTest::newRow("19 Cyrillic letters")
        << QString(19, QChar(0x0416)) << QString(19, QChar(0x0416)) << QString();
    QTest::newRow("empty") << ""
                           << "" << length;
    QTest::newRow("confirmation differs")
        << "secret"
        << "Secret" << QStringLiteral("Значения в полях не совпадают!!!\nПовторите ввод пароля.");
    QTest::newRow("too short and different") << "ab"
                                             << "cd" << length;
}

void EncryptionDialogTest::newPasswordChecks() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    RecordedMessages messages;
    NewPasswordDialog dialog;
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    auto* second = dialog.findChild<QLineEdit*>(QStringLiteral("confirmationEdit"));
    QCOMPARE(first->echoMode(), QLineEdit::Password);
    QCOMPARE(second->echoMode(), QLineEdit::Password);
    dialog.show();
    first->setText(password);
    second->setText(confirmation);
    Click(dialog, "okButton");
    if (message.isEmpty()) {
        QVERIFY(messages.All().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QString::fromStdString(Cp1251ToUtf8(dialog.Password())), password);
    } else {
        QCOMPARE(messages.Texts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(first->text(), QString());
        QCOMPARE(second->text(), QString());
    }
}

ARDO_SHELL_TEST_MAIN(EncryptionDialogTest)
#include "EncryptionDialogTest.moc"
