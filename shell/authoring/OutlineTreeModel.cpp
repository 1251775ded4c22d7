#include "shell/authoring/OutlineTreeModel.h"

#include <QMimeData>
#include <QTextDocumentFragment>

#include "shell/authoring/QuestionKindNames.h"

namespace ardo {

namespace {

const QString kMimeType = QStringLiteral("application/x-ardo-outline-place");
constexpr int kLongestRowText = 70;

// The internal id of an index: its kind and positions, one more than each so that 0
// stands for none.
constexpr int kKindBits = 4;
constexpr int kFirstBits = 20;  // a mark or a division
constexpr int kQuestionBits = 20;
constexpr int kAnswerBits = 20;

quintptr Pack(const OutlinePlace& place) {
    const auto field = [](int value, int bits) {
        return static_cast<quintptr>(value + 1) & ((quintptr{1} << bits) - 1);
    };
    const int first = place.kind == OutlinePlace::Kind::Mark ? place.mark : place.division;
    return static_cast<quintptr>(place.kind) | field(first, kFirstBits) << kKindBits |
           field(place.question, kQuestionBits) << (kKindBits + kFirstBits) |
           field(place.answer, kAnswerBits) << (kKindBits + kFirstBits + kQuestionBits);
}

OutlinePlace Unpack(quintptr id) {
    const auto field = [id](int shift, int bits) {
        return static_cast<int>((id >> shift) & ((quintptr{1} << bits) - 1)) - 1;
    };
    OutlinePlace place;
    place.kind = static_cast<OutlinePlace::Kind>(id & ((quintptr{1} << kKindBits) - 1));
    const int first = field(kKindBits, kFirstBits);
    if (place.kind == OutlinePlace::Kind::Mark) {
        place.mark = first;
    } else {
        place.division = first;
    }
    place.question = field(kKindBits + kFirstBits, kQuestionBits);
    place.answer = field(kKindBits + kFirstBits + kQuestionBits, kAnswerBits);
    return place;
}

// The text a reader sees of a piece of markup: tags left out, entities read, blanks and
// line breaks run together, cut to a row's length.
QString PlainText(const QString& html) {
    QString plain;
    bool inTag = false;
    for (const QChar c : html) {
        if (c == u'<') {
            inTag = true;
            plain += u' ';
        } else if (c == u'>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            plain += c;
        }
    }
    if (plain.contains(u'&')) plain = QTextDocumentFragment::fromHtml(plain).toPlainText();
    plain = plain.simplified();
    if (plain.size() > kLongestRowText) plain = plain.left(kLongestRowText - 1) + u'…';
    return plain;
}

// "1 балл", "2 балла", "5 баллов", "-1 балл".
QString Points(long long n) {
    const long long last = (n < 0 ? -n : n) % 100;
    const char* word = "баллов";
    if (last < 11 || last > 14) {
        if (last % 10 == 1) {
            word = "балл";
        } else if (last % 10 >= 2 && last % 10 <= 4) {
            word = "балла";
        }
    }
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

}  // namespace

OutlineTreeModel::OutlineTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void OutlineTreeModel::SetOutline(const TestOutline& outline, const std::string& utf8Text) {
    beginResetModel();
    m_outline = outline;
    m_text = utf8Text;
    endResetModel();
}

OutlinePlace OutlineTreeModel::PlaceOf(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return Unpack(index.internalId());
}

QModelIndex OutlineTreeModel::IndexOf(const OutlinePlace& place) const {
    using Kind = OutlinePlace::Kind;
    const int divisions = static_cast<int>(m_outline.divisions.size());
    switch (place.kind) {
        case Kind::None:
            return {};
        case Kind::Test:
            return createIndex(0, 0, Pack(place));
        case Kind::Mark:
            if (place.mark < 0 || place.mark >= static_cast<int>(m_outline.marks.size())) return {};
            return createIndex(place.mark, 0, Pack(place));
        case Kind::Division:
            if (place.division < 0 || place.division >= divisions) return {};
            return createIndex(place.division + 1, 0, Pack(place));
        case Kind::Question:
            if (m_outline.Question(place.division, place.question) == nullptr) return {};
            return createIndex(place.question, 0, Pack(place));
        case Kind::Answer:
            if (m_outline.Answer(place.division, place.question, place.answer) == nullptr) {
                return {};
            }
            return createIndex(place.answer, 0, Pack(place));
    }
    return {};
}

QModelIndex OutlineTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    if (!parent.isValid()) {
        return row == 0 ? IndexOf(OutlinePlace::Test()) : IndexOf(OutlinePlace::Division(row - 1));
    }
    const OutlinePlace above = PlaceOf(parent);
    switch (above.kind) {
        case OutlinePlace::Kind::Test:
            return IndexOf(OutlinePlace::Mark(row));
        case OutlinePlace::Kind::Division:
            return IndexOf(OutlinePlace::Question(above.division, row));
        case OutlinePlace::Kind::Question:
            return IndexOf(OutlinePlace::Answer(above.division, above.question, row));
        default:
            return {};
    }
}

QModelIndex OutlineTreeModel::parent(const QModelIndex& child) const {
    const OutlinePlace place = PlaceOf(child);
    switch (place.kind) {
        case OutlinePlace::Kind::Mark:
            return IndexOf(OutlinePlace::Test());
        case OutlinePlace::Kind::Question:
            return IndexOf(OutlinePlace::Division(place.division));
        case OutlinePlace::Kind::Answer:
            return IndexOf(OutlinePlace::Question(place.division, place.question));
        default:
            return {};
    }
}

int OutlineTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) return 1 + static_cast<int>(m_outline.divisions.size());
    const OutlinePlace place = PlaceOf(parent);
    switch (place.kind) {
        case OutlinePlace::Kind::Test:
            return static_cast<int>(m_outline.marks.size());
        case OutlinePlace::Kind::Division:
            return static_cast<int>(m_outline.divisions[place.division].questions.size());
        case OutlinePlace::Kind::Question:
            return static_cast<int>(
                m_outline.Question(place.division, place.question)->answers.size());
        default:
            return 0;
    }
}

int OutlineTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant OutlineTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const OutlinePlace place = PlaceOf(index);
    switch (place.kind) {
        case OutlinePlace::Kind::Test:
            return TestText();
        case OutlinePlace::Kind::Mark:
            return MarkText(place.mark);
        case OutlinePlace::Kind::Division:
            return DivisionText(place.division);
        case OutlinePlace::Kind::Question:
            return QuestionText(place.division, place.question);
        case OutlinePlace::Kind::Answer:
            return AnswerText(*m_outline.Question(place.division, place.question), place.answer);
        case OutlinePlace::Kind::None:
            break;
    }
    return {};
}

Qt::ItemFlags OutlineTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const OutlinePlace place = PlaceOf(index);
    switch (place.kind) {
        case OutlinePlace::Kind::None:
            return Qt::ItemIsDropEnabled;
        case OutlinePlace::Kind::Test:
        case OutlinePlace::Kind::Mark:
            return flags;
        case OutlinePlace::Kind::Division:
        case OutlinePlace::Kind::Question:
        case OutlinePlace::Kind::Answer:
            return flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }
    return flags;
}

QString OutlineTreeModel::Html(TextSpan span) const {
    if (span.to > m_text.size() || span.from > span.to) return {};
    return QString::fromUtf8(m_text.data() + span.from, static_cast<qsizetype>(span.size()));
}

QString OutlineTreeModel::TestText() const {
    const QString title = m_outline.title ? PlainText(Html(m_outline.title->text)) : QString();
    return title.isEmpty() ? QStringLiteral("Тест без названия") : QStringLiteral("Тест: ") + title;
}

QString OutlineTreeModel::MarkText(int m) const {
    const OutlineMark& mark = m_outline.marks[m];
    QString text = PlainText(Html(mark.element.text));
    if (text.isEmpty()) text = QStringLiteral("(без текста)");
    if (!mark.threshold) return QStringLiteral("Оценка %1 — остальным").arg(text);
    const QString from =
        mark.percent ? QStringLiteral("%1%").arg(*mark.threshold) : Points(*mark.threshold);
    return QStringLiteral("Оценка %1 — от %2").arg(text, from);
}

QString OutlineTreeModel::DivisionText(int d) const {
    const OutlineDivision& division = m_outline.divisions[d];
    QString text = QStringLiteral("Раздел %1: задаётся %2 из %3")
                       .arg(d + 1)
                       .arg(division.Asked())
                       .arg(division.questions.size());
    if (division.skip) text += QStringLiteral(", пропускается");
    return text;
}

QString OutlineTreeModel::QuestionText(int d, int q) const {
    const OutlineQuestion& question = m_outline.divisions[d].questions[q];
    QString text = PlainText(Html(question.text));
    if (text.isEmpty()) text = QStringLiteral("(без текста)");
    QString row = QStringLiteral("%1. %2 — %3, макс. %4")
                      .arg(q + 1)
                      .arg(text, QuestionKindName(question.kind).toLower())
                      .arg(question.maximum);
    if (question.skip) row += QStringLiteral(", пропускается");
    return row;
}

QString OutlineTreeModel::AnswerText(const OutlineQuestion& question, int a) const {
    const OutlineAnswer& answer = question.answers[a];
    QString text = PlainText(Html(answer.text));
    if (question.kind == AnswerKind::Match) {
        const QString pair = PlainText(QString::fromStdString(answer.Match()));
        text = text.isEmpty() ? QStringLiteral("(лишняя пара) ") + pair
                              : text + QStringLiteral(" → ") + pair;
    } else if (question.kind == AnswerKind::Number && !answer.Tolerance().empty()) {
        text += QStringLiteral(" ± ") + QString::fromStdString(answer.Tolerance());
    }
    if (text.isEmpty()) text = QStringLiteral("(пусто)");
    return text + QStringLiteral(" — ") + Points(answer.score);
}

QStringList OutlineTreeModel::mimeTypes() const {
    return {kMimeType};
}

QMimeData* OutlineTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    const OutlinePlace place = PlaceOf(indexes.first());
    auto* data = new QMimeData;
    data->setData(kMimeType, QByteArray::number(Pack(place)));
    return data;
}

OutlinePlace OutlineTreeModel::PlaceOfMime(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kMimeType)) return {};
    bool ok = false;
    const quintptr id = data->data(kMimeType).toULongLong(&ok);
    return ok ? Unpack(id) : OutlinePlace{};
}

OutlinePlace OutlineTreeModel::DropTarget(const OutlinePlace& dragged, int row,
                                          const QModelIndex& parent) const {
    using Kind = OutlinePlace::Kind;
    const OutlinePlace onto = PlaceOf(parent);
    switch (dragged.kind) {
        case Kind::Division: {
            const int count = static_cast<int>(m_outline.divisions.size());
            int to = -1;
            if (onto.kind == Kind::None && row >= 0) to = std::clamp(row - 1, 0, count);
            if (onto.kind == Kind::Division && row < 0) to = onto.division;
            if (to < 0 || to == dragged.division || to == dragged.division + 1) return {};
            return OutlinePlace::Division(to);
        }
        case Kind::Question: {
            OutlinePlace to;
            if (onto.kind == Kind::Division) {
                const int count =
                    static_cast<int>(m_outline.divisions[onto.division].questions.size());
                to = OutlinePlace::Question(onto.division, row < 0 ? count : row);
            } else if (onto.kind == Kind::Question && row < 0) {
                to = OutlinePlace::Question(onto.division, onto.question);
            } else {
                return {};
            }
            if (to.division == dragged.division &&
                (to.question == dragged.question || to.question == dragged.question + 1)) {
                return {};
            }
            return to;
        }
        case Kind::Answer: {
            OutlinePlace to;
            if (onto.kind == Kind::Question && row >= 0) {
                to = OutlinePlace::Answer(onto.division, onto.question, row);
            } else if (onto.kind == Kind::Answer && row < 0) {
                to = onto;
            } else {
                return {};
            }
            if (to.division != dragged.division || to.question != dragged.question ||
                to.answer == dragged.answer || to.answer == dragged.answer + 1) {
                return {};
            }
            return to;
        }
        default:
            return {};
    }
}

bool OutlineTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                       int column, const QModelIndex& parent) const {
    if (action != Qt::MoveAction || column > 0) return false;
    return DropTarget(PlaceOfMime(data), row, parent).kind != OutlinePlace::Kind::None;
}

bool OutlineTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const OutlinePlace from = PlaceOfMime(data);
    const OutlinePlace to = DropTarget(from, row, parent);
    // The view is still inside its drag when this returns: the move is asked for once the
    // event loop runs again, so the new outline does not replace the rows under the drag.
    QMetaObject::invokeMethod(
        this, [this, from, to] { emit MoveRequested(from, to); }, Qt::QueuedConnection);
    // Nothing was moved here, so the view must not remove the dragged rows either.
    return false;
}

}  // namespace ardo
