#include "shell/results/ResultsTableModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

#include "results/AttemptTimes.h"
#include "results/EventStamp.h"

namespace ardo {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string_view TextOf(const ResultRowStore& rows, std::size_t at, int column) {
    switch (column) {
        case ResultsTableModel::kName:
            return rows.NameAt(at);
        case ResultsTableModel::kTest:
            return rows.TestTitleAt(at);
        case ResultsTableModel::kMark:
            return rows.MarkAt(at);
        default:
            return rows.ComputerAt(at);
    }
}

// The time as the table writes it: "01.12.2026 09:30", or its text where it does not read.
QString TimeText(std::string_view time) {
    const QDateTime moment = QDateTime::fromString(Text(time), Qt::ISODate);
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : Text(time);
}

template <typename Number>
int Compare(Number a, Number b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

ResultsTableModel::ResultsTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_events(std::make_shared<const ResultRowStore>()) {}

QDateTime ResultsTableModel::EventTime(const ResultEvent& event) {
    return QDateTime::fromString(Text(event.time), Qt::ISODate);
}

QString ResultsTableModel::DurationText(long long seconds) {
    const auto two = [](long long value) {
        return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
    };
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(two(seconds / 60 % 60), two(seconds % 60));
    }
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

QString ResultsTableModel::PercentText(double percent) {
    return QLocale(QLocale::Russian).toString(percent, 'f', 1) + QStringLiteral(" %");
}

void ResultsTableModel::SetEvents(Events events) {
    beginResetModel();
    m_events = std::move(events);
    m_rows.clear();
    m_times.clear();
    m_durations.clear();
    for (auto& ranks : m_textRanks) ranks.clear();
    const ResultRowStore& rows = *m_events;
    AttemptTimes attempts;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows.KindAt(at) == ResultEvent::Kind::Started) {
            attempts.Add(ResultEvent::Kind::Started, rows.IdAt(at), rows.TimeAt(at));
        }
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows.KindAt(at) != ResultEvent::Kind::Finished) continue;
        m_rows.push_back(static_cast<std::uint32_t>(at));
        const std::string_view time = rows.TimeAt(at);
        m_times.push_back(ParseIsoTime(time).value_or(kUnknown));
        const std::optional<long long> took = attempts.Seconds(rows.AttemptIdAt(at), time);
        if (took && m_durations.empty()) m_durations.assign(m_times.size() - 1, kUnknown);
        if (!m_durations.empty()) m_durations.push_back(took.value_or(kUnknown));
    }
    endResetModel();
}

void ResultsTableModel::SetEvents(const std::shared_ptr<const std::vector<ResultEvent>>& events) {
    auto rows = std::make_shared<ResultRowStore>();
    for (const ResultEvent& event : *events) rows->Add(event);
    SetEvents(std::move(rows));
}

const std::vector<std::uint32_t>& ResultsTableModel::TextRanks(int column) const {
    std::vector<std::uint32_t>& ranks = m_textRanks[static_cast<std::size_t>(column)];
    if (!ranks.empty() || m_rows.empty()) return ranks;
    // The rows in the language's order of their texts, ties by the texts' bytes; a row's
    // rank is then its place, shared with the rows of the same text.
    std::vector<QString> texts;
    texts.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        texts.push_back(Text(TextOf(*m_events, m_rows[row], column)));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::uint32_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return collator.compare(texts[a], texts[b]) < 0;
    });
    ranks.resize(m_rows.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && collator.compare(texts[order[i - 1]], texts[order[i]]) != 0) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

bool ResultsTableModel::SortsBefore(int column, int row, int other) const {
    const ResultRowStore& rows = *m_events;
    const auto r = static_cast<std::size_t>(row);
    const auto o = static_cast<std::size_t>(other);
    const std::size_t a = m_rows[r];
    const std::size_t b = m_rows[o];
    int order = 0;
    switch (column) {
        case kTime:
            // Times that read in their order, before those that do not, by their text.
            if (m_times[r] != kUnknown && m_times[o] != kUnknown) {
                order = Compare(m_times[r], m_times[o]);
            } else if ((m_times[r] == kUnknown) != (m_times[o] == kUnknown)) {
                order = m_times[r] != kUnknown ? -1 : 1;
            } else {
                order = rows.TimeAt(a).compare(rows.TimeAt(b));
            }
            break;
        case kDuration:
            // Known durations in their order, before those not known.
            if (Duration(r) != kUnknown && Duration(o) != kUnknown) {
                order = Compare(Duration(r), Duration(o));
            } else {
                order = Compare(Duration(r) == kUnknown, Duration(o) == kUnknown);
            }
            break;
        case kPoints:
            order = Compare(rows.PointsAt(a), rows.PointsAt(b));
            break;
        case kMaxPoints:
            order = Compare(rows.MaxPointsAt(a), rows.MaxPointsAt(b));
            break;
        case kPercent:
            order = Compare(rows.PercentAt(a), rows.PercentAt(b));
            break;
        case kAwayCount:
            order = Compare(rows.AwayCountAt(a), rows.AwayCountAt(b));
            break;
        case kAwaySeconds:
            order = Compare(rows.AwaySecondsAt(a), rows.AwaySecondsAt(b));
            break;
        default:
            order = Compare(TextRanks(column)[r], TextRanks(column)[o]);
            break;
    }
    return order < 0;
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == kDuration) {
                const std::int64_t took = Duration(static_cast<std::size_t>(index.row()));
                return took != kUnknown ? DurationText(took) : QString();
            }
            return DisplayValue(StoreRow(index.row()), index.column());
        case Qt::TextAlignmentRole:
            return (index.column() >= kPoints && index.column() <= kPercent) ||
                           index.column() == kDuration
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        default:
            return {};
    }
}

QVariant ResultsTableModel::DisplayValue(std::size_t at, int column) const {
    const ResultRowStore& rows = *m_events;
    switch (column) {
        case kTime:
            return TimeText(rows.TimeAt(at));
        case kName:
            return Text(rows.NameAt(at));
        case kTest:
            return Text(rows.TestTitleAt(at));
        case kPoints:
            return rows.PointsAt(at);
        case kMaxPoints:
            return rows.MaxPointsAt(at);
        case kPercent:
            return PercentText(rows.PercentAt(at));
        case kMark:
            return Text(rows.MarkAt(at));
        case kComputer:
            return Text(rows.ComputerAt(at));
        case kAwayCount:
            return rows.AwayCountAt(at);
        case kAwaySeconds:
            return rows.AwaySecondsAt(at);
        default:
            return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case kTime:
            return QStringLiteral("Время");
        case kName:
            return QStringLiteral("Тестируемый");
        case kTest:
            return QStringLiteral("Тест");
        case kPoints:
            return QStringLiteral("Баллы");
        case kMaxPoints:
            return QStringLiteral("Максимум");
        case kPercent:
            return QStringLiteral("Процент");
        case kMark:
            return QStringLiteral("Оценка");
        case kComputer:
            return QStringLiteral("Компьютер");
        case kAwayCount:
            return QStringLiteral("Уходов из окна");
        case kAwaySeconds:
            return QStringLiteral("Секунд вне окна");
        case kDuration:
            return QStringLiteral("Длилась");
        default:
            return {};
    }
}

}  // namespace ardo
