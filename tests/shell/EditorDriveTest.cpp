// The test editor on a desktop with a window manager (a private Xvfb and openbox), driven
// by the X tools as a teacher's mouse and keyboard would: a new test of one question of
// each kind built with the outline and the forms only, saved, checked clean by ardo-tool,
// and taken in the program's test window, where right answers score the test's maximum.
// Set ARDO_SCREENSHOTS to a folder to keep pictures of the outline and its form, the
// source with a fault marked, the preview and the result.

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

#include "authoring/TestOutline.h"
#include "shell/authoring/EditorOutlinePane.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/OutlineTreeModel.h"
#include "shell/authoring/QuestionForm.h"
#include "shell/authoring/QuestionKindNames.h"
#include "shell/authoring/SourceEditor.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/DesktopSession.h"
#include "tests/support/qt/ShellTest.h"
#include "tests/support/qt/Wait.h"

using namespace ardo;

namespace {

constexpr int kStepTimeout = 20000;
constexpr int kPageTimeout = kBusyMachineTimeout;

DesktopSession* g_desktop = nullptr;

QString Xdotool(const QStringList& arguments) {
    return g_desktop->Run(QStringLiteral("xdotool"), arguments);
}

// The mouse moved to a point of the screen and clicked there, once or twice.
void ClickAtScreen(QPoint at, int clicks = 1, const QString& button = QStringLiteral("1")) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
             QStringLiteral("--delay"), QStringLiteral("80"), button});
}

// A widget of a form that scrolls is scrolled into sight first, as the teacher would.
void BringIntoSight(QWidget* widget) {
    for (QWidget* above = widget->parentWidget(); above != nullptr; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            area->ensureWidgetVisible(widget, 10, 10);
            RunEventsFor(100);
            return;
        }
    }
}

void Click(QWidget* widget, QPoint at = QPoint(-1, -1), int clicks = 1) {
    QVERIFY(widget != nullptr);
    BringIntoSight(widget);
    if (at.x() < 0) at = widget->rect().center();
    ClickAtScreen(widget->mapToGlobal(at), clicks);
    RunEventsFor(150);
}

void Keys(const QStringList& keys) {
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
            keys);
    RunEventsFor(100);
}

// Latin text typed key by key. The X server's keyboard here has no Cyrillic keys (xdotool
// loses what it cannot find a key for), so Russian text comes as a teacher pastes it: put
// on the clipboard, then Ctrl+V.
void Type(const QString& text) {
    bool latin = true;
    for (const QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                 QStringLiteral("--"), text});
    } else {
        QGuiApplication::clipboard()->setText(text);
        RunEventsFor(100);
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    }
    RunEventsFor(150);
}

void Screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("ARDO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    RunEventsFor(600);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name)));
}

// What a drawn test page holds at the element the script finds: its middle on the screen.
QPoint PagePoint(CWebBrowser2& browser, const QString& selector) {
    const QVariant rect = RunJavaScript(
        browser.page(),
        QStringLiteral("(function(){var e=document.querySelector(\"%1\");if(!e)return null;"
                       "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                       "return [r.left+r.width/2,r.top+r.height/2];})()")
            .arg(selector));
    const QVariantList xy = rect.toList();
    if (xy.size() != 2) return {-1, -1};
    const double zoom = browser.page()->zoomFactor();
    return browser.mapToGlobal(QPoint(int(xy[0].toDouble() * zoom), int(xy[1].toDouble() * zoom)));
}

QString PageValue(CWebBrowser2& browser, const QString& script) {
    return RunJavaScript(browser.page(), script).toString();
}

}  // namespace

class EditorDriveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newTestOfEveryKindBuiltWithTheForms();
    void savedTestChecksClean();
    void sourceShowsAFaultAsItIsTyped();
    void previewShowsTheDivision();
    void takenTestScoresRight();

private:
    template <typename Widget>
    Widget* Find(const char* name) {
        auto* widget = m_window->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) qWarning("no widget %s", name);
        return widget;
    }
    OutlineTreeModel* Model() {
        return qobject_cast<OutlineTreeModel*>(Find<QTreeView>("outlineTree")->model());
    }
    void Activate();
    void ClickPlace(const OutlinePlace& place);
    // Replaces what the field holds by typing, then leaves it as the teacher does.
    void TypeInto(QWidget* field, const QString& text, const QString& leaveKey);
    void EditCell(int row, QuestionForm::Column column, const QString& value);
    void WaitForText(const std::string& piece);
    void AddQuestion(AnswerKind kind);
    void RemoveAnswer(int row);
    void WriteQuestion(const QString& text, const QStringList& answers);

    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<EditorWindow> m_window;
    std::string m_saved;
};

void EditorDriveTest::initTestCase() {
    if (!g_desktop) QSKIP("no desktop for this test");
    m_path = m_folder.filePath(QStringLiteral("проверка.q"));
    m_window = std::make_unique<EditorWindow>();
    m_window->setGeometry(0, 0, 1280, 760);
    m_window->show();
    QVERIFY(WaitUntilExposed(*m_window));
    QVERIFY(m_window->CreateTest(m_path, AnswerKind::OneChoice));
    QVERIFY(m_window->findChild<EditorOutlinePane*>() != nullptr);
    Activate();
}

void EditorDriveTest::Activate() {
    const QString id = QString::number(m_window->winId());
    QVERIFY(WaitUntil(
        [&] {
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            RunEventsFor(200);
            return m_window->isActiveWindow();
        },
        kStepTimeout));
}

void EditorDriveTest::ClickPlace(const OutlinePlace& place) {
    auto* tree = Find<QTreeView>("outlineTree");
    const QModelIndex index = Model()->IndexOf(place);
    QVERIFY(index.isValid());
    tree->scrollTo(index);
    RunEventsFor(100);
    Click(tree->viewport(), tree->visualRect(index).center());
    QVERIFY(
        WaitUntil([&] { return m_window->findChild<EditorOutlinePane*>()->Selection() == place; },
                  kStepTimeout));
}

void EditorDriveTest::TypeInto(QWidget* field, const QString& text, const QString& leaveKey) {
    Click(field);
    QVERIFY(WaitUntil(
        [&] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); },
        kStepTimeout));
    Keys({QStringLiteral("ctrl+a")});
    Type(text);
    if (!leaveKey.isEmpty()) Keys({leaveKey});
}

void EditorDriveTest::WaitForText(const std::string& piece) {
    QVERIFY2(
        WaitUntil([&] { return m_window->Text().find(piece) != std::string::npos; }, kStepTimeout),
        piece.c_str());
}

void EditorDriveTest::EditCell(int row, QuestionForm::Column column, const QString& value) {
    auto* table = Find<QTableWidget>("answersTable");
    const int c = Find<QuestionForm>("questionForm")->ColumnOf(column);
    QVERIFY(c >= 0 && row < table->rowCount());
    QTableWidgetItem* item = table->item(row, c);
    QVERIFY(item != nullptr);
    table->scrollToItem(item);
    RunEventsFor(100);
    Click(table->viewport(), table->visualItemRect(item).center(), 2);
    QVERIFY(
        WaitUntil([&] { return table->isAncestorOf(QApplication::focusWidget()); }, kStepTimeout));
    Keys({QStringLiteral("ctrl+a")});
    Type(value);
    Keys({QStringLiteral("Return")});
    QVERIFY(WaitUntil(
        [&] { return table->item(row, c) != nullptr && table->item(row, c)->text() == value; },
        kStepTimeout));
}

void EditorDriveTest::AddQuestion(AnswerKind kind) {
    const int before = int(m_window->Outline().divisions.at(0).questions.size());
    Click(Find<QToolButton>("addQuestionButton"), QPoint(12, 10));
    QVERIFY(WaitUntil(
        [&] { return int(m_window->Outline().divisions.at(0).questions.size()) == before + 1; },
        kStepTimeout));
    QCOMPARE(m_window->findChild<EditorOutlinePane*>()->Selection(),
             OutlinePlace::Question(0, before));
    // The kind: the mouse wheel over the list of kinds steps it on, one kind a notch.
    auto* kinds = Find<QComboBox>("kindBox");
    const int target = QuestionKindIndex(kind);
    BringIntoSight(kinds);
    for (int notch = 0; notch < target; ++notch) {
        ClickAtScreen(kinds->mapToGlobal(kinds->rect().center()), 1, QStringLiteral("5"));
        const int want = notch + 1;
        QVERIFY(WaitUntil([&] { return kinds->currentIndex() == want; }, kStepTimeout));
    }
    QVERIFY(
        WaitUntil([&] { return m_window->Outline().divisions[0].questions[before].kind == kind; },
                  kStepTimeout));
}

void EditorDriveTest::RemoveAnswer(int row) {
    auto* table = Find<QTableWidget>("answersTable");
    const int before = table->rowCount();
    Click(table->viewport(), table->visualItemRect(table->item(row, 0)).center());
    Click(Find<QPushButton>("removeAnswerButton"));
    QVERIFY(WaitUntil([&] { return table->rowCount() == before - 1; }, kStepTimeout));
}

// The selected question's text, and its answers' texts in order.
void EditorDriveTest::WriteQuestion(const QString& text, const QStringList& answers) {
    TypeInto(Find<QPlainTextEdit>("questionText"), text, QString());
    // Leaving the text for the answers puts it into the test.
    for (int a = 0; a < answers.size(); ++a) {
        EditCell(a, QuestionForm::Column::Text, answers[a]);
        WaitForText(answers[a].toStdString());
    }
    WaitForText(text.toStdString());
}

void EditorDriveTest::newTestOfEveryKindBuiltWithTheForms() {
    ClickPlace(OutlinePlace::Test());
    TypeInto(Find<QLineEdit>("titleEdit"), QStringLiteral("Проверка редактора"),
             QStringLiteral("Return"));
    WaitForText("<TITLE>Проверка редактора</TITLE>");

    ClickPlace(OutlinePlace::Question(0, 0));
    WriteQuestion(QStringLiteral("Сколько будет 2+2?"), {QStringLiteral("4"), QStringLiteral("5")});

    AddQuestion(AnswerKind::Choices);
    WriteQuestion(QStringLiteral("Какие числа чётные?"),
                  {QStringLiteral("2"), QStringLiteral("3")});
    // A wrong answer of several costs points, or ticking all would score the most.
    EditCell(1, QuestionForm::Column::Score, QStringLiteral("-1"));
    WaitForText("<ANSWER score=\"-1\">3");
    Click(Find<QPushButton>("addAnswerButton"));
    QVERIFY(WaitUntil([&] { return Find<QTableWidget>("answersTable")->rowCount() == 3; },
                      kStepTimeout));
    EditCell(2, QuestionForm::Column::Text, QStringLiteral("4"));
    EditCell(2, QuestionForm::Column::Score, QStringLiteral("1"));
    WaitForText("<ANSWER score=\"1\">4");

    AddQuestion(AnswerKind::Text);
    WriteQuestion(QStringLiteral("Столица России?"), {QStringLiteral("Москва")});
    RemoveAnswer(1);

    AddQuestion(AnswerKind::Number);
    WriteQuestion(QStringLiteral("Половина от 7?"), {QStringLiteral("3,5")});
    RemoveAnswer(1);
    EditCell(0, QuestionForm::Column::Tolerance, QStringLiteral("0,01"));
    WaitForText("tolerance=\"0,01\">3,5");

    AddQuestion(AnswerKind::Order);
    WriteQuestion(QStringLiteral("По возрастанию"),
                  {QStringLiteral("один"), QStringLiteral("два")});
    EditCell(1, QuestionForm::Column::Score, QStringLiteral("1"));

    AddQuestion(AnswerKind::Match);
    WriteQuestion(QStringLiteral("Число и слово"), {QStringLiteral("1"), QStringLiteral("2")});
    EditCell(0, QuestionForm::Column::Pair, QStringLiteral("Один"));
    EditCell(1, QuestionForm::Column::Pair, QStringLiteral("Два"));
    EditCell(1, QuestionForm::Column::Score, QStringLiteral("1"));
    WaitForText("match=\"Два\">2");

    // The division asks all six.
    ClickPlace(OutlinePlace::Division(0));
    Click(Find<QPushButton>("inquireAllButton"));
    WaitForText("inquire=\"6\"");
    ClickPlace(OutlinePlace::Question(0, 5));
    Screenshot(QStringLiteral("editor-outline-and-form.png"));

    const TestOutline& outline = m_window->Outline();
    QCOMPARE(outline.divisions.size(), std::size_t(1));
    QCOMPARE(outline.divisions[0].questions.size(), std::size_t(6));
    for (int q = 0; q < 6; ++q) {
        QCOMPARE(outline.divisions[0].questions[q].kind, kQuestionKinds[q]);
    }
    QCOMPARE(outline.MaximumTotal(), 9);

    Keys({QStringLiteral("ctrl+s")});
    QVERIFY(WaitUntil([&] { return !m_window->IsModified(); }, kStepTimeout));
    m_saved = m_window->Text();
}

void EditorDriveTest::savedTestChecksClean() {
    QVERIFY(!m_saved.empty());
    QProcess check;
    check.start(QStringLiteral(ARDO_TOOL), {QStringLiteral("check"), m_path});
    QVERIFY(check.waitForFinished(kStepTimeout));
    const QString out = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    QVERIFY2(check.exitCode() == 0, qPrintable(out));
    // Nothing but the summary line: no error, no warning, no note.
    QVERIFY2(!out.contains(u'\n'), qPrintable(out));
}

void EditorDriveTest::sourceShowsAFaultAsItIsTyped() {
    QVERIFY(!m_saved.empty());
    Activate();
    Keys({QStringLiteral("ctrl+m")});
    SourceEditor& source = m_window->Source();
    QVERIFY(WaitUntil([&] { return source.hasFocus(); }, kStepTimeout));
    // A question without answers, typed before the end of the division.
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("Up"), QStringLiteral("Up"),
          QStringLiteral("Up"), QStringLiteral("Home")});
    auto* findings = m_window->findChild<QListWidget*>();
    QVERIFY(findings != nullptr);
    QVERIFY(WaitUntil([&] { return !m_window->IsCheckPending(); }, kStepTimeout));
    const int cleanRows = findings->count();
    QVERIFY(m_window->CurrentFindings().empty());
    Type(QStringLiteral("<QUESTION>Без ответов\n"));
    QVERIFY(WaitUntil(
        [&] { return !m_window->IsCheckPending() && !m_window->CurrentFindings().empty(); },
        kStepTimeout));
    QVERIFY(WaitUntil([&] { return !source.extraSelections().isEmpty(); }, kStepTimeout));
    Screenshot(QStringLiteral("editor-source-with-fault.png"));
    // Undone key by key, the text is the saved one again and clean.
    for (int i = 0; i < 40 && m_window->Text() != m_saved; ++i) Keys({QStringLiteral("ctrl+z")});
    QCOMPARE(m_window->Text(), m_saved);
    QVERIFY(WaitUntil(
        [&] { return !m_window->IsCheckPending() && m_window->CurrentFindings().empty(); },
        kStepTimeout));
    QCOMPARE(findings->count(), cleanRows);
}

void EditorDriveTest::previewShowsTheDivision() {
    Activate();
    ClickPlace(OutlinePlace::Division(0));
    Keys({QStringLiteral("ctrl+p")});
    RunEventsFor(2000);
    Screenshot(QStringLiteral("editor-preview.png"));
}

void EditorDriveTest::takenTestScoresRight() {
    Activate();
    Keys({QStringLiteral("F5")});
    BrowserDialog& dialog = m_window->TrialWindow();
    CWebBrowser2& browser = dialog.Browser();
    QVERIFY(WaitUntil(
        [&] {
            return PageValue(browser, QStringLiteral("document.forms.length ? 'y' : ''")) ==
                   QStringLiteral("y");
        },
        kPageTimeout));
    RunEventsFor(1000);
    const QString id = QString::number(dialog.winId());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    RunEventsFor(300);

    // Each kind once, so each is found by its inputs. The page's question k names its
    // fields Qk...; the answers' own numbers are in the values and names.
    const auto clickOn = [&](const QString& selector) {
        const QPoint at = PagePoint(browser, selector);
        QVERIFY2(at.x() >= 0, qPrintable(selector));
        RunEventsFor(300);
        ClickAtScreen(PagePoint(browser, selector));
        RunEventsFor(200);
    };
    const auto checked = [&](const QString& selector) {
        return PageValue(browser,
                         QStringLiteral("document.querySelector(\"%1\").checked ? 'y' : ''")
                             .arg(selector)) == QStringLiteral("y");
    };
    // The one choice: the first answer, "4".
    clickOn(QStringLiteral("input[type=radio][value='1']"));
    QVERIFY(WaitUntil([&] { return checked(QStringLiteral("input[type=radio][value='1']")); },
                      kStepTimeout));
    // The choices: the first and the third answer, and the second left clear. A click that
    // the page took for its neighbour is mended as a pupil would, by clicking again.
    const auto setTicked = [&](const QString& selector, bool tick) {
        for (int tries = 0; tries < 4 && checked(selector) != tick; ++tries) {
            clickOn(selector);
            WaitUntil([&] { return checked(selector) == tick; }, 2000);
        }
        QVERIFY2(checked(selector) == tick, qPrintable(selector));
    };
    for (int round = 0; round < 2; ++round) {
        setTicked(QStringLiteral("input[type=checkbox][name$='A1']"), true);
        setTicked(QStringLiteral("input[type=checkbox][name$='A3']"), true);
        setTicked(QStringLiteral("input[type=checkbox][name$='A2']"), false);
    }
    // The typed text and number, told apart by their labels.
    const QString textField = PageValue(
        browser, QStringLiteral("Array.from(document.querySelectorAll('input[type=text]')).filter("
                                "function(e){return !document.querySelector(\"label[for='\"+e.id"
                                "+\"']\").textContent.includes('число');})[0].name"));
    const QString numberField = PageValue(
        browser, QStringLiteral("Array.from(document.querySelectorAll('input[type=text]')).filter("
                                "function(e){return document.querySelector(\"label[for='\"+e.id"
                                "+\"']\").textContent.includes('число');})[0].name"));
    QVERIFY(!textField.isEmpty() && !numberField.isEmpty());
    clickOn(QStringLiteral("input[name='%1']").arg(textField));
    Type(QStringLiteral("москва"));
    clickOn(QStringLiteral("input[name='%1']").arg(numberField));
    Type(QStringLiteral("3.5"));
    QVERIFY(WaitUntil(
        [&] {
            return PageValue(browser, QStringLiteral("document.querySelector(\"input[name='%1']\")"
                                                     ".value")
                                          .arg(numberField)) == QStringLiteral("3.5");
        },
        kStepTimeout));
    // The lists of the order and the match: each given, from the keyboard, the place or the
    // pair its label asks for.
    const QMap<QString, QString> wanted = {
        {QStringLiteral("один"), QStringLiteral("1")},
        {QStringLiteral("два"), QStringLiteral("2")},
        {QStringLiteral("три"), QStringLiteral("3")},
        {QStringLiteral("1"), QStringLiteral("Один")},
        {QStringLiteral("2"), QStringLiteral("Два")},
        {QStringLiteral("3"), QStringLiteral("Три")},
    };
    const int lists =
        PageValue(browser, QStringLiteral("String(document.querySelectorAll('select').length)"))
            .toInt();
    QCOMPARE(lists, 4);
    for (int i = 0; i < lists; ++i) {
        const QString select = QStringLiteral("document.querySelectorAll('select')[%1]").arg(i);
        const QString label = PageValue(
            browser, QStringLiteral(
                         "document.querySelector(\"label[for='\"+%1.id+\"']\").textContent.trim()")
                         .arg(select));
        QVERIFY2(wanted.contains(label), qPrintable(label));
        const int steps =
            PageValue(browser, QStringLiteral("String(Array.from(%1.options).map(function(o){"
                                              "return o.text.trim();}).indexOf('%2'))")
                                   .arg(select, wanted[label]))
                .toInt();
        QVERIFY2(steps > 0, qPrintable(label));
        RunJavaScript(browser.page(), select + QStringLiteral(".focus()"));
        RunEventsFor(200);
        for (int step = 0; step < steps; ++step) Keys({QStringLiteral("Down")});
        QVERIFY(WaitUntil(
            [&] {
                return PageValue(browser, QStringLiteral("String(%1.selectedIndex)").arg(select))
                           .toInt() == steps;
            },
            kStepTimeout));
    }
    Screenshot(QStringLiteral("editor-trial-answers.png"));
    // The submit button at the page's end.
    clickOn(QStringLiteral("a[href^='javascript']"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kPageTimeout));
    const QString result = BodyText(browser).simplified();
    QVERIFY2(result.contains(QStringLiteral("Набрано баллов 9")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Ошибок не обнаружено")), qPrintable(result));
    Screenshot(QStringLiteral("editor-trial-result.png"));
}

// The desktop comes up before the application, which then shows on it.
int main(int argc, char** argv) {
    DesktopSession desktop;
    if (desktop.StartForThisProcess()) g_desktop = &desktop;
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TestingApp::PrepareProcess();
    QApplication application(argc, argv);
    EditorDriveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EditorDriveTest.moc"
