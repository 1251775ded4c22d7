// A pupil who answers with the keyboard alone, in the real web engine: Tab from input to
// input, typing into the typed questions (Cyrillic, the characters a request uses, one
// that Windows-1251 lacks, a decimal comma), a place or a pair picked in each list by its
// first letter, and Enter on the submit link. The result page and the journal show what
// was typed, and every question scores its most.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"
#include "text/Cp1251.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

// UTF-8, as a teacher on Linux writes it; "√" is not in Windows-1251.
const char kTest[] =
    "<html><head><title>Клавиатура</title>\n"
    "<mark score=\"100%\">Отлично</mark><mark>Плохо</mark></head><body>\n"
    "<log file=\"журнал.htm\">\n"
    "<division inquire=\"4\">\n"
    "<question type=\"text\">Что написано?<answer score=\"2\">Мир &amp; Война =+%# √\n"
    "<question type=\"number\">Половина от 7?<answer score=\"3\" tolerance=\"0,01\">3.5\n"
    "<question type=\"order\">По порядку:<answer score=\"1\">один<answer score=\"1\">два"
    "<answer score=\"1\">три\n"
    "<question type=\"match\">Столицы:<answer score=\"1\" match=\"Рим\">Италия"
    "<answer score=\"1\" match=\"Мадрид\">Испания<answer match=\"Лиссабон\">\n"
    "</division>\n</body></html>\n";

// Types text into the page as a keyboard with an input method does: each character is
// committed on its own, whatever alphabet it is in.
void TypeIntoPage(QWidget* keys, const QString& text) {
    for (const QChar c : text) {
        QInputMethodEvent event;
        event.setCommitString(QString(c));
        QApplication::sendEvent(keys, &event);
    }
}

QString ActiveName(CWebBrowser2& browser) {
    return RunJavaScript(browser.page(), QStringLiteral("document.activeElement.name || ''"))
        .toString();
}

// Presses Tab until the element of that name (and tag) has the focus, as a pupil would;
// each press waits for the focus to move. False when it never comes there.
bool TabTo(CWebBrowser2& browser, QWidget* keys, const QString& name,
           const QString& tag = QString()) {
    const auto there = [&] {
        const QString active =
            RunJavaScript(browser.page(), QStringLiteral("(document.activeElement.name||'')"
                                                         "+'|'+document.activeElement.tagName"))
                .toString();
        return active.section(QLatin1Char('|'), 0, 0) == name &&
               (tag.isEmpty() || active.section(QLatin1Char('|'), 1) == tag);
    };
    for (int press = 0; press < 12 && !there(); ++press) {
        const QString before = ActiveName(browser);
        QTest::keyClick(keys, Qt::Key_Tab);
        WaitUntil([&] { return there() || ActiveName(browser) != before; }, kBusyMachineTimeout);
    }
    return there();
}

// The label of the list that has the focus: the answer text beside it.
QString ActiveLabel(CWebBrowser2& browser) {
    return RunJavaScript(browser.page(),
                         QStringLiteral("(function(){var e=document.activeElement;"
                                        "var l=document.querySelector('label[for=\"'+e.id+'\"]');"
                                        "return l?l.textContent.trim():'';})()"))
        .toString();
}

}  // namespace

class KeyboardAnsweringTest : public QObject {
    Q_OBJECT

private slots:
    void allFourTypesAnsweredByKeyboard();
};

void KeyboardAnsweringTest::allFourTypesAnsweredByKeyboard() {
    RecordedMessages messages;
    QTemporaryDir folder;
    const QString testPath = folder.filePath(QStringLiteral("клавиатура.q"));
    WriteFile(testPath, kTest);

    BrowserWindowFixture window;
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open(QSize(900, 900)));
    QVERIFY(window.StartTest(testPath, Utf8ToCp1251("Петров")));
    QWidget* keys = browser.focusProxy() != nullptr ? browser.focusProxy() : &browser;
    keys->setFocus();
    QVERIFY(WaitUntil([&] { return keys->hasFocus(); }, kBusyMachineTimeout));

    // Tab reaches the typed line first; the text and the number are typed key by key.
    QVERIFY(TabTo(browser, keys, QStringLiteral("Q1T")));
    TypeIntoPage(keys, QStringLiteral("  мир & война =+%#  √ "));
    QVERIFY(TabTo(browser, keys, QStringLiteral("Q2T")));
    TypeIntoPage(keys, QStringLiteral("3,5"));

    // The order's lists stand in a drawn order: each is given the place of the answer
    // beside it, picked by typing the place's digit.
    const QStringList order = {QStringLiteral("один"), QStringLiteral("два"),
                               QStringLiteral("три")};
    for (int slot = 1; slot <= 3; ++slot) {
        QVERIFY(TabTo(browser, keys, QStringLiteral("Q3P%1").arg(slot)));
        const int place = order.indexOf(ActiveLabel(browser)) + 1;
        QVERIFY2(place > 0, qPrintable(ActiveLabel(browser)));
        QTest::keyClick(keys, static_cast<char>('0' + place));
    }
    // The match's lists: the pair picked by its first letter.
    for (int slot = 1; slot <= 2; ++slot) {
        QVERIFY(TabTo(browser, keys, QStringLiteral("Q4M%1").arg(slot)));
        // The pupil reads the list and steps down it with the arrow key to the pair.
        const QString pair = ActiveLabel(browser) == QStringLiteral("Италия")
                                 ? QStringLiteral("Рим")
                                 : QStringLiteral("Мадрид");
        const int steps =
            RunJavaScript(browser.page(),
                          QStringLiteral("Array.from(document.activeElement.options)"
                                         ".map(function(o){return o.text;}).indexOf('%1')")
                              .arg(pair))
                .toInt();
        QVERIFY(steps > 0);
        for (int step = 0; step < steps; ++step) QTest::keyClick(keys, Qt::Key_Down);
        QVERIFY(WaitUntil(
            [&] {
                return RunJavaScript(browser.page(),
                                     QStringLiteral("document.activeElement.selectedIndex"))
                           .toInt() == steps;
            },
            kBusyMachineTimeout));
    }
    SaveScreenshot(window.Dialog(), QStringLiteral("keyboard-answers.png"));

    // The submit link is next; Enter follows it.
    QVERIFY(TabTo(browser, keys, QString(), QStringLiteral("A")));
    QTest::keyClick(keys, Qt::Key_Return);
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    const QString result = BodyText(browser).simplified();
    QVERIFY2(result.contains(QStringLiteral("Набрано баллов 10")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Отлично")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Ошибок не обнаружено")), qPrintable(result));
    SaveScreenshot(window.Dialog(), QStringLiteral("keyboard-result.png"));

    // The journal keeps what was typed, whole.
    const QString journalPath = folder.filePath(QStringLiteral("журнал.htm"));
    QVERIFY(QFile::exists(journalPath));
    const QUrl journal = QUrl::fromLocalFile(journalPath);
    browser.load(journal);
    QVERIFY(WaitUntilIdleAt(browser, journal, kLoadTimeout));
    const QString record = BodyText(browser).simplified();
    QVERIFY2(record.contains(QStringLiteral("мир & война =+%# √")), qPrintable(record));
    QVERIFY2(record.contains(QStringLiteral("3,5")), qPrintable(record));
    QVERIFY2(record.contains(QStringLiteral("Италия — Рим")), qPrintable(record));
    QVERIFY(messages.All().isEmpty());
}

ARDO_SHELL_TEST_MAIN(KeyboardAnsweringTest)
#include "KeyboardAnsweringTest.moc"
