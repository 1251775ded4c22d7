#include "shell/authoring/EditorOutlinePane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "authoring/OutlineEdits.h"
#include "shell/authoring/DivisionForm.h"
#include "shell/authoring/OutlineTreeModel.h"
#include "shell/authoring/QuestionForm.h"
#include "shell/authoring/QuestionKindNames.h"
#include "shell/authoring/TestForm.h"

namespace ardo {

namespace {

using Kind = OutlinePlace::Kind;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

int Count(const auto& items) {
    return static_cast<int>(items.size());
}

QWidget* Scrolled(QWidget* form) {
    auto* area = new QScrollArea;
    area->setWidget(form);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// The default of a new mark: half of the maximum, in the test's own scale.
constexpr int kNewMarkPercent = 50;

}  // namespace

EditorOutlinePane::EditorOutlinePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editorOutlinePane"));
    m_model = new OutlineTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("outlineTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setUniformRowHeights(true);  // a test of a thousand questions stays quick

    m_testForm = new TestForm;
    m_divisionForm = new DivisionForm;
    m_questionForm = new QuestionForm;
    m_noForm = new QLabel(QStringLiteral("Выберите в дереве тест, раздел или вопрос."));
    m_noForm->setObjectName(QStringLiteral("noForm"));
    m_forms = new QStackedWidget(this);
    m_forms->setObjectName(QStringLiteral("formsStack"));
    m_forms->addWidget(m_noForm);
    m_forms->addWidget(Scrolled(m_testForm));
    m_forms->addWidget(Scrolled(m_divisionForm));
    m_forms->addWidget(Scrolled(m_questionForm));

    MakeActions();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    const auto button = [this](QAction* action) {
        auto* tool = new QToolButton(this);
        tool->setDefaultAction(action);
        tool->setObjectName(action->objectName() + QStringLiteral("Button"));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return tool;
    };
    buttons->addWidget(button(m_addDivision));
    buttons->addWidget(MakeAddQuestionButton());
    buttons->addWidget(button(m_addAnswer));
    buttons->addWidget(button(m_remove));
    buttons->addStretch();
    buttons->addWidget(button(m_moveUp));
    buttons->addWidget(button(m_moveDown));

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(buttons);
    topLayout->addWidget(m_tree, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("outlineSplitter"));
    splitter->addWidget(top);
    splitter->addWidget(m_forms);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_applying) return;
                // What was typed belongs to the place being left.
                m_applying = true;
                CommitPendingText();
                m_applying = false;
                TakeCurrent(m_model->PlaceOf(current));
            });
    connect(m_model, &OutlineTreeModel::MoveRequested, this, &EditorOutlinePane::Move);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(m_addDivision);
        menu.addAction(m_addQuestion);
        menu.addAction(m_addAnswer);
        menu.addSeparator();
        menu.addAction(m_moveUp);
        menu.addAction(m_moveDown);
        menu.addSeparator();
        menu.addAction(m_remove);
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });
    ConnectTestForm();
    ConnectDivisionForm();
    ConnectQuestionForm();
    UpdateActions();
}

void EditorOutlinePane::MakeActions() {
    const auto action = [this](const char* name, const QString& text, const QKeySequence& key,
                               auto slot) {
        auto* made = new QAction(text, this);
        made->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            made->setShortcut(key);
            made->setShortcutContext(Qt::WidgetShortcut);  // the forms keep their own keys
            m_tree->addAction(made);
        }
        connect(made, &QAction::triggered, this, slot);
        return made;
    };
    m_addDivision = action("addDivision", QStringLiteral("Раздел"), {}, [this] { AddDivision(); });
    m_addDivision->setToolTip(QStringLiteral("Добавить раздел после выбранного"));
    m_addQuestion = action("addQuestion", QStringLiteral("Вопрос"), {},
                           [this] { AddQuestion(AnswerKind::OneChoice); });
    m_addQuestion->setToolTip(QStringLiteral("Добавить вопрос после выбранного"));
    m_addAnswer = action("addAnswer", QStringLiteral("Ответ"), {}, [this] { AddAnswer(); });
    m_addAnswer->setToolTip(QStringLiteral("Добавить ответ к выбранному вопросу"));
    m_insert = action("insertAfter", QStringLiteral("Добавить такой же"),
                      QKeySequence(Qt::Key_Insert), [this] { AddAfterSelection(); });
    m_remove = action("remove", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete),
                      [this] { RemoveSelection(); });
    m_remove->setToolTip(QStringLiteral("Удалить выбранное (Delete); Ctrl+Z вернёт"));
    m_moveUp = action("moveUp", QStringLiteral("Выше"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                      [this] { MoveSelection(-1); });
    m_moveUp->setToolTip(QStringLiteral("Переставить выше (Ctrl+↑)"));
    m_moveDown = action("moveDown", QStringLiteral("Ниже"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                        [this] { MoveSelection(1); });
    m_moveDown->setToolTip(QStringLiteral("Переставить ниже (Ctrl+↓)"));
}

QToolButton* EditorOutlinePane::MakeAddQuestionButton() {
    auto* tool = new QToolButton(this);
    tool->setObjectName(QStringLiteral("addQuestionButton"));
    tool->setDefaultAction(m_addQuestion);
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tool->setPopupMode(QToolButton::MenuButtonPopup);
    auto* kinds = new QMenu(tool);
    kinds->setObjectName(QStringLiteral("questionKindMenu"));
    for (AnswerKind kind : kQuestionKinds) {
        kinds->addAction(QuestionKindName(kind), this, [this, kind] { AddQuestion(kind); });
    }
    tool->setMenu(kinds);
    return tool;
}

void EditorOutlinePane::SetTestPath(const QString& path) {
    m_questionForm->SetTestPath(path);
}

void EditorOutlinePane::ShowOutline(const TestOutline& outline, const std::string& utf8Text) {
    m_outline = outline;
    m_text = utf8Text;
    if (m_applying) {
        // Inside a change of the tree's current row, a reset of the model would pull the
        // rows from under the view: the tree follows once the event loop runs again.
        if (!m_outlinePending) {
            m_outlinePending = true;
            QMetaObject::invokeMethod(this, &EditorOutlinePane::ApplyOutline, Qt::QueuedConnection);
        }
        return;
    }
    ApplyOutline();
}

void EditorOutlinePane::ApplyOutline() {
    m_outlinePending = false;
    m_applying = true;
    const std::vector<OutlinePlace> expanded = ExpandedPlaces();
    m_model->SetOutline(m_outline, m_text);
    OutlinePlace target = m_selectAfter.kind != Kind::None ? m_selectAfter : m_place;
    m_selectAfter = {};
    if (m_firstOutline) {
        m_firstOutline = false;
        m_tree->expand(m_model->IndexOf(OutlinePlace::Test()));
        for (int d = 0; d < Count(m_outline.divisions); ++d) {
            m_tree->expand(m_model->IndexOf(OutlinePlace::Division(d)));
        }
        if (target.kind == Kind::None) {
            target = m_outline.Question(0, 0) != nullptr ? OutlinePlace::Question(0, 0)
                                                         : OutlinePlace::Test();
        }
    } else {
        for (const OutlinePlace& place : expanded) m_tree->expand(m_model->IndexOf(place));
    }
    target = NearestPlace(target);
    const QModelIndex current = m_model->IndexOf(target);
    m_tree->setCurrentIndex(current);
    m_tree->scrollTo(current);
    m_applying = false;
    TakeCurrent(target);
}

std::vector<OutlinePlace> EditorOutlinePane::ExpandedPlaces() const {
    std::vector<OutlinePlace> places;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex child = m_model->index(row, 0, parent);
            if (m_model->rowCount(child) == 0) continue;
            if (m_tree->isExpanded(child)) places.push_back(m_model->PlaceOf(child));
            walk(child);
        }
    };
    walk({});
    return places;
}

OutlinePlace EditorOutlinePane::NearestPlace(OutlinePlace place) const {
    const int divisions = Count(m_outline.divisions);
    switch (place.kind) {
        case Kind::None:
        case Kind::Test:
            return place;
        case Kind::Mark:
            return place.mark < Count(m_outline.marks) ? place : OutlinePlace::Test();
        case Kind::Answer: {
            const OutlineQuestion* question = m_outline.Question(place.division, place.question);
            if (question == nullptr) break;
            if (question->answers.empty())
                return OutlinePlace::Question(place.division, place.question);
            return OutlinePlace::Answer(place.division, place.question,
                                        std::min(place.answer, Count(question->answers) - 1));
        }
        case Kind::Question:
            break;
        case Kind::Division:
            if (divisions == 0) return OutlinePlace::Test();
            return OutlinePlace::Division(std::min(place.division, divisions - 1));
    }
    // A question, or the question of an answer that is gone.
    if (divisions == 0) return OutlinePlace::Test();
    const int d = std::clamp(place.division, 0, divisions - 1);
    const int questions = Count(m_outline.divisions[d].questions);
    if (d != place.division || questions == 0) return OutlinePlace::Division(d);
    return OutlinePlace::Question(d, std::min(place.question, questions - 1));
}

void EditorOutlinePane::TakeCurrent(const OutlinePlace& place) {
    const OutlinePlace before = m_place;
    m_place = NearestPlace(place);
    ShowForm();
    UpdateActions();
    const int division = m_place.division;
    const int question =
        m_place.kind == Kind::Question || m_place.kind == Kind::Answer ? m_place.question : -1;
    const int divisionBefore = before.division;
    const int questionBefore =
        before.kind == Kind::Question || before.kind == Kind::Answer ? before.question : -1;
    if (division != divisionBefore || question != questionBefore) {
        emit SelectionChanged(division, question);
    }
}

void EditorOutlinePane::ShowForm() {
    switch (m_place.kind) {
        case Kind::None:
            m_forms->setCurrentWidget(m_noForm);
            break;
        case Kind::Test:
        case Kind::Mark:
            m_testForm->ShowTest(m_outline, m_text);
            if (m_place.kind == Kind::Mark) m_testForm->SelectMark(m_place.mark);
            m_forms->setCurrentIndex(1);
            break;
        case Kind::Division:
            m_divisionForm->ShowDivision(m_place.division, m_outline.divisions[m_place.division],
                                         m_text);
            m_forms->setCurrentIndex(2);
            break;
        case Kind::Question:
        case Kind::Answer:
            m_questionForm->ShowQuestion(m_place.division, m_place.question,
                                         *m_outline.Question(m_place.division, m_place.question),
                                         m_text);
            if (m_place.kind == Kind::Answer) m_questionForm->SelectAnswer(m_place.answer);
            if (m_answerRowAfter >= 0) m_questionForm->SelectAnswer(m_answerRowAfter);
            m_answerRowAfter = -1;
            m_forms->setCurrentIndex(3);
            break;
    }
}

void EditorOutlinePane::Select(const OutlinePlace& place) {
    m_tree->setCurrentIndex(m_model->IndexOf(NearestPlace(place)));
}

void EditorOutlinePane::CommitPendingText() {
    switch (m_place.kind) {
        case Kind::Division:
            m_divisionForm->CommitText();
            break;
        case Kind::Question:
        case Kind::Answer:
            m_questionForm->CommitText();
            break;
        default:
            break;
    }
}

void EditorOutlinePane::UpdateActions() {
    const bool inQuestion = m_place.kind == Kind::Question || m_place.kind == Kind::Answer;
    m_addAnswer->setEnabled(inQuestion);
    m_remove->setEnabled(m_place.kind == Kind::Mark || m_place.kind == Kind::Division ||
                         inQuestion);
    const bool movable = m_place.kind == Kind::Division || inQuestion;
    m_moveUp->setEnabled(movable);
    m_moveDown->setEnabled(movable);
}

void EditorOutlinePane::Request(TextEdits edits, const QString& undoText,
                                const OutlinePlace& selectAfter) {
    if (edits.empty()) return;
    m_selectAfter = selectAfter;
    emit EditsRequested(std::move(edits), undoText);
}

// The test's form.

void EditorOutlinePane::ConnectTestForm() {
    connect(m_testForm, &TestForm::TitleEdited, this, [this](const QString& title) {
        Request(SetTitle(m_text, m_outline, Utf8(title)), QStringLiteral("Название теста"));
    });
    connect(m_testForm, &TestForm::MarkTextEdited, this, [this](int mark, const QString& html) {
        Request(SetMarkText(m_text, m_outline, mark, Utf8(html)), QStringLiteral("Текст оценки"),
                OutlinePlace::Mark(mark));
    });
    connect(m_testForm, &TestForm::MarkThresholdEdited, this,
            [this](int mark, std::optional<int> threshold) {
                Request(SetMarkThreshold(m_text, m_outline, mark, threshold),
                        QStringLiteral("Порог оценки"), OutlinePlace::Mark(mark));
            });
    connect(m_testForm, &TestForm::MarkAddRequested, this, [this] {
        const bool percent = m_outline.Scale() != MarkScale::Points;
        const int threshold =
            percent ? kNewMarkPercent
                    : static_cast<int>(m_outline.MaximumTotal() * kNewMarkPercent / 100);
        Request(AddMark(m_text, m_outline, threshold, percent, "Новая оценка"),
                QStringLiteral("Новая оценка"), OutlinePlace::Mark(Count(m_outline.marks)));
    });
    connect(m_testForm, &TestForm::MarkRemoveRequested, this, [this](int mark) {
        Request(RemoveMark(m_text, m_outline, mark), QStringLiteral("Удаление оценки"),
                OutlinePlace::Test());
    });
    connect(m_testForm, &TestForm::ScaleChosen, this, [this](bool percentages) {
        Request(
            SetMarkScale(m_text, m_outline,
                         percentages ? MarkScale::Percentages : MarkScale::Points),
            percentages ? QStringLiteral("Оценки в процентах") : QStringLiteral("Оценки в баллах"));
        // Nothing to change (no maximum yet): the buttons show the scale the text has.
        m_testForm->ShowTest(m_outline, m_text);
    });
    connect(m_testForm, &TestForm::JournalEdited, this, [this](const QString& file) {
        Request(SetJournal(m_text, m_outline, Utf8(file)), QStringLiteral("Журнал теста"));
    });
    connect(m_testForm, &TestForm::ResultTemplateEdited, this, [this](const QString& file) {
        Request(SetResultTemplate(m_text, m_outline, Utf8(file)),
                QStringLiteral("Шаблон результатов"));
    });
    connect(m_testForm, &TestForm::TimeLimitEdited, this, [this](int seconds) {
        Request(SetTimeLimit(m_text, m_outline, seconds), QStringLiteral("Время на тест"));
    });
}

// The division's form.

void EditorOutlinePane::ConnectDivisionForm() {
    const auto division = [this] { return m_place.kind == Kind::Division ? m_place.division : -1; };
    connect(m_divisionForm, &DivisionForm::InquireChanged, this, [this, division](int count) {
        Request(SetDrawCount(m_text, m_outline, division(), count),
                QStringLiteral("Число задаваемых вопросов"));
    });
    connect(m_divisionForm, &DivisionForm::SkipChanged, this, [this, division](bool skip) {
        Request(SetDivisionSkip(m_text, m_outline, division(), skip),
                skip ? QStringLiteral("Пропуск раздела") : QStringLiteral("Раздел задаётся"));
    });
    connect(m_divisionForm, &DivisionForm::TextEdited, this, [this, division](const QString& html) {
        Request(SetDivisionText(m_text, m_outline, division(), Utf8(html)),
                QStringLiteral("Текст раздела"));
    });
}

// The question's form.

void EditorOutlinePane::ConnectQuestionForm() {
    const auto question = [this] {
        const bool inQuestion = m_place.kind == Kind::Question || m_place.kind == Kind::Answer;
        return inQuestion ? QuestionPlace{m_place.division, m_place.question} : QuestionPlace{};
    };
    const auto answer = [question](int a) {
        const QuestionPlace place = question();
        return AnswerPlace{place.division, place.question, a};
    };
    const auto keepRow = [this](int a) { m_answerRowAfter = a; };
    connect(m_questionForm, &QuestionForm::TextEdited, this, [this, question](const QString& html) {
        Request(SetQuestionText(m_text, m_outline, question(), Utf8(html)),
                QStringLiteral("Текст вопроса"));
    });
    connect(m_questionForm, &QuestionForm::KindChosen, this, [this, question](AnswerKind kind) {
        Request(SetQuestionKind(m_text, m_outline, question(), kind),
                QStringLiteral("Тип вопроса: ") + QuestionKindName(kind));
    });
    connect(m_questionForm, &QuestionForm::SkipChanged, this, [this, question](bool skip) {
        Request(SetQuestionSkip(m_text, m_outline, question(), skip),
                skip ? QStringLiteral("Пропуск вопроса") : QStringLiteral("Вопрос задаётся"));
    });
    connect(m_questionForm, &QuestionForm::AttributeEdited, this,
            [this, question](const std::string& name, const std::optional<std::string>& value) {
                Request(SetQuestionAttribute(m_text, m_outline, question(), name, value),
                        name == "feedback" ? QStringLiteral("Пояснение к ошибке")
                                           : QStringLiteral("Цвет вопроса"));
            });
    connect(m_questionForm, &QuestionForm::AnswerTextEdited, this,
            [this, answer, keepRow](int a, const QString& html) {
                keepRow(a);
                Request(SetAnswerText(m_text, m_outline, answer(a), Utf8(html)),
                        QStringLiteral("Текст ответа"));
            });
    connect(m_questionForm, &QuestionForm::AnswerScoreEdited, this,
            [this, answer, keepRow](int a, int score) {
                keepRow(a);
                Request(SetAnswerScore(m_text, m_outline, answer(a), score),
                        QStringLiteral("Баллы ответа"));
            });
    connect(m_questionForm, &QuestionForm::AnswerToleranceEdited, this,
            [this, answer, keepRow](int a, const QString& tolerance) {
                keepRow(a);
                Request(SetAnswerTolerance(m_text, m_outline, answer(a), Utf8(tolerance)),
                        QStringLiteral("Допуск ответа"));
            });
    connect(m_questionForm, &QuestionForm::AnswerPairEdited, this,
            [this, answer, keepRow](int a, const QString& pair) {
                keepRow(a);
                Request(SetAnswerMatch(m_text, m_outline, answer(a), Utf8(pair)),
                        QStringLiteral("Пара ответа"));
            });
    connect(m_questionForm, &QuestionForm::AnswerAddRequested, this, [this] { AddAnswer(); });
    connect(
        m_questionForm, &QuestionForm::AnswerRemoveRequested, this, [this, answer, keepRow](int a) {
            keepRow(a);
            Request(RemoveAnswer(m_text, m_outline, answer(a)), QStringLiteral("Удаление ответа"));
        });
    connect(m_questionForm, &QuestionForm::AnswerMoveRequested, this,
            [this, answer, keepRow](int a, int to) {
                keepRow(to);
                Request(MoveAnswer(m_text, m_outline, answer(a), to),
                        QStringLiteral("Перестановка ответа"));
            });
}

// Adding, removing and moving from the tree.

void EditorOutlinePane::AddDivision() {
    const int at = m_place.division >= 0 ? m_place.division + 1 : Count(m_outline.divisions);
    Request(ardo::AddDivision(m_text, m_outline, at, AnswerKind::OneChoice),
            QStringLiteral("Новый раздел"), OutlinePlace::Division(at));
}

void EditorOutlinePane::AddQuestion(AnswerKind kind) {
    if (m_outline.divisions.empty()) {
        Request(ardo::AddDivision(m_text, m_outline, 0, kind), QStringLiteral("Новый вопрос"),
                OutlinePlace::Question(0, 0));
        return;
    }
    const int d = m_place.division >= 0 ? m_place.division : Count(m_outline.divisions) - 1;
    const bool afterQuestion = m_place.kind == Kind::Question || m_place.kind == Kind::Answer;
    const int at = afterQuestion ? m_place.question + 1 : Count(m_outline.divisions[d].questions);
    Request(ardo::AddQuestion(m_text, m_outline, d, at, kind),
            QStringLiteral("Новый вопрос: ") + QuestionKindName(kind),
            OutlinePlace::Question(d, at));
}

void EditorOutlinePane::AddAnswer() {
    const OutlineQuestion* question = m_outline.Question(m_place.division, m_place.question);
    if (question == nullptr) return;
    const int at = m_place.kind == Kind::Answer ? m_place.answer + 1 : Count(question->answers);
    m_answerRowAfter = at;
    Request(ardo::AddAnswer(m_text, m_outline, {m_place.division, m_place.question}, at, "", 0),
            QStringLiteral("Новый ответ"),
            OutlinePlace::Answer(m_place.division, m_place.question, at));
}

void EditorOutlinePane::AddAfterSelection() {
    switch (m_place.kind) {
        case Kind::Question:
            AddQuestion(m_outline.Question(m_place.division, m_place.question)->kind);
            break;
        case Kind::Answer:
            AddAnswer();
            break;
        case Kind::Mark:
            emit m_testForm->MarkAddRequested();
            break;
        default:
            AddDivision();
            break;
    }
}

void EditorOutlinePane::RemoveSelection() {
    const OutlinePlace place = m_place;
    switch (place.kind) {
        case Kind::Mark:
            Request(RemoveMark(m_text, m_outline, place.mark), QStringLiteral("Удаление оценки"),
                    place);
            break;
        case Kind::Division:
            Request(ardo::RemoveDivision(m_text, m_outline, place.division),
                    QStringLiteral("Удаление раздела"), place);
            break;
        case Kind::Question:
            Request(ardo::RemoveQuestion(m_text, m_outline, {place.division, place.question}),
                    QStringLiteral("Удаление вопроса"), place);
            break;
        case Kind::Answer:
            Request(ardo::RemoveAnswer(m_text, m_outline,
                                       {place.division, place.question, place.answer}),
                    QStringLiteral("Удаление ответа"), place);
            break;
        default:
            break;
    }
}

void EditorOutlinePane::MoveSelection(int step) {
    const OutlinePlace place = m_place;
    const int divisions = Count(m_outline.divisions);
    switch (place.kind) {
        case Kind::Division: {
            const int to = place.division + step;
            if (to < 0 || to >= divisions) return;
            Request(MoveDivision(m_text, m_outline, place.division, to),
                    QStringLiteral("Перестановка раздела"), OutlinePlace::Division(to));
            break;
        }
        case Kind::Question: {
            const int questions = Count(m_outline.divisions[place.division].questions);
            QuestionPlace to{place.division, place.question + step};
            // Past the division's first or last question the question goes on into the
            // division before or after, to its end or its start.
            if (to.question < 0) {
                if (place.division == 0) return;
                to = {place.division - 1, Count(m_outline.divisions[place.division - 1].questions)};
            } else if (to.question >= questions) {
                if (place.division + 1 >= divisions) return;
                to = {place.division + 1, 0};
            }
            Request(MoveQuestion(m_text, m_outline, {place.division, place.question}, to),
                    QStringLiteral("Перестановка вопроса"),
                    OutlinePlace::Question(to.division, to.question));
            break;
        }
        case Kind::Answer: {
            const int to = place.answer + step;
            if (to < 0 ||
                to >= Count(m_outline.Question(place.division, place.question)->answers)) {
                return;
            }
            Request(
                MoveAnswer(m_text, m_outline, {place.division, place.question, place.answer}, to),
                QStringLiteral("Перестановка ответа"),
                OutlinePlace::Answer(place.division, place.question, to));
            break;
        }
        default:
            break;
    }
}

void EditorOutlinePane::Move(const OutlinePlace& from, const OutlinePlace& to) {
    // A drop names the place before the move; the edits want the place after it, which is
    // one less where the item leaves from before that place in the same list.
    switch (from.kind) {
        case Kind::Division: {
            const int after = to.division > from.division ? to.division - 1 : to.division;
            Request(MoveDivision(m_text, m_outline, from.division, after),
                    QStringLiteral("Перестановка раздела"), OutlinePlace::Division(after));
            break;
        }
        case Kind::Question: {
            QuestionPlace after{to.division, to.question};
            if (to.division == from.division && to.question > from.question) --after.question;
            Request(MoveQuestion(m_text, m_outline, {from.division, from.question}, after),
                    QStringLiteral("Перестановка вопроса"),
                    OutlinePlace::Question(after.division, after.question));
            break;
        }
        case Kind::Answer: {
            const int after = to.answer > from.answer ? to.answer - 1 : to.answer;
            Request(
                MoveAnswer(m_text, m_outline, {from.division, from.question, from.answer}, after),
                QStringLiteral("Перестановка ответа"),
                OutlinePlace::Answer(from.division, from.question, after));
            break;
        }
        default:
            break;
    }
}

}  // namespace ardo
