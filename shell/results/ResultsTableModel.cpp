#include "shell/results/ResultsTableModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

#include "results/AttemptTimes.h"
#include "results/EventStamp.h"

namespace ardo {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

const std::string& TextOf(const ResultEvent& event, int column) {
    switch (column) {
        case ResultsTableModel::kName:
            return event.name;
        case ResultsTableModel::kTest:
            return event.testTitle;
        case ResultsTableModel::kMark:
            return event.mark;
        default:
            return event.computer;
    }
}

template <typename Number>
int Compare(Number a, Number b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

ResultsTableModel::ResultsTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_events(std::make_shared<const std::vector<ResultEvent>>()) {}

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
    AttemptTimes attempts;
    for (const ResultEvent& event : *m_events) attempts.Add(event);
    for (std::size_t i = 0; i < m_events->size(); ++i) {
        const ResultEvent& event = (*m_events)[i];
        if (event.kind != ResultEvent::Kind::Finished) continue;
        m_rows.push_back(static_cast<std::uint32_t>(i));
        const std::optional<std::time_t> time = ParseIsoTime(event.time);
        m_times.push_back(time ? std::optional<std::int64_t>(*time) : std::nullopt);
        const std::optional<long long> took = attempts.Seconds(event);
        m_durations.push_back(took ? std::optional<std::int64_t>(*took) : std::nullopt);
    }
    endResetModel();
}

const std::vector<std::uint32_t>& ResultsTableModel::TextRanks(int column) const {
    std::vector<std::uint32_t>& ranks = m_textRanks[static_cast<std::size_t>(column)];
    if (!ranks.empty() || m_rows.empty()) return ranks;
    // The rows in the language's order of their texts, ties by the texts' bytes; a row's
    // rank is then its place, shared with the rows of the same text.
    std::vector<QString> texts;
    texts.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        texts.push_back(Text(TextOf(EventAt(static_cast<int>(row)), column)));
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
    const ResultEvent& a = EventAt(row);
    const ResultEvent& b = EventAt(other);
    const auto r = static_cast<std::size_t>(row);
    const auto o = static_cast<std::size_t>(other);
    int order = 0;
    switch (column) {
        case kTime:
            // Times that read in their order, before those that do not, by their text.
            if (m_times[r] && m_times[o]) {
                order = Compare(*m_times[r], *m_times[o]);
            } else if (m_times[r].has_value() != m_times[o].has_value()) {
                order = m_times[r] ? -1 : 1;
            } else {
                order = a.time.compare(b.time);
            }
            break;
        case kDuration:
            // Known durations in their order, before those not known.
            if (m_durations[r] && m_durations[o]) {
                order = Compare(*m_durations[r], *m_durations[o]);
            } else {
                order = Compare(!m_durations[r].has_value(), !m_durations[o].has_value());
            }
            break;
        case kPoints:
            order = Compare(a.points, b.points);
            break;
        case kMaxPoints:
            order = Compare(a.maxPoints, b.maxPoints);
            break;
        case kPercent:
            order = Compare(a.percent, b.percent);
            break;
        case kAwayCount:
            order = Compare(a.awayCount, b.awayCount);
            break;
        case kAwaySeconds:
            order = Compare(a.awaySeconds, b.awaySeconds);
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
                const auto& took = m_durations[static_cast<std::size_t>(index.row())];
                return took ? DurationText(*took) : QString();
            }
            return DisplayValue(EventAt(index.row()), index.column());
        case Qt::TextAlignmentRole:
            return (index.column() >= kPoints && index.column() <= kPercent) ||
                           index.column() == kDuration
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        default:
            return {};
    }
}

QVariant ResultsTableModel::DisplayValue(const ResultEvent& event, int column) const {
    switch (column) {
        case kTime: {
            const QDateTime time = EventTime(event);
            return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                  : Text(event.time);
        }
        case kName:
            return Text(event.name);
        case kTest:
            return Text(event.testTitle);
        case kPoints:
            return event.points;
        case kMaxPoints:
            return event.maxPoints;
        case kPercent:
            return PercentText(event.percent);
        case kMark:
            return Text(event.mark);
        case kComputer:
            return Text(event.computer);
        case kAwayCount:
            return event.awayCount;
        case kAwaySeconds:
            return event.awaySeconds;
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
