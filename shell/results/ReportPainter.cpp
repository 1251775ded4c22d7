#include "shell/results/ReportPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTextDocument>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>

#include <algorithm>

namespace ardo {

namespace {

constexpr double kBodyPoints = 10;
constexpr double kTablePoints = 8.5;
constexpr double kFooterPoints = 8;
constexpr double kChartLabelPoints = 8.5;
constexpr double kChartTitlePoints = 10;
constexpr double kCellPaddingMm = 1.2;
constexpr double kGapMm = 3;       // between blocks
constexpr double kChartGapMm = 6;  // between charts side by side
constexpr double kFooterMm = 8;    // kept under the body for the page number
// The size charts are laid out in: at the screen's 96 dots an inch, so that a font of so
// many points in the chart is that many points on paper.
constexpr double kChartDotsPerMm = 96 / 25.4;
const QColor kHeaderFill(0xE8, 0xE8, 0xE8);
const QColor kRule(0x80, 0x80, 0x80);

// The chart's text in sizes that read on paper, its frame plain.
void MakeReadable(QChart* chart) {
    QFont title = chart->titleFont();
    title.setPointSizeF(kChartTitlePoints);
    title.setBold(true);
    chart->setTitleFont(title);
    QFont labels = chart->font();
    labels.setPointSizeF(kChartLabelPoints);
    chart->legend()->setFont(labels);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(labels);
        axis->setTitleFont(labels);
    }
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) set->setLabelFont(labels);
        }
    }
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
}

}  // namespace

ReportPainter::ReportPainter(QPrinter& printer) : m_printer(printer) {
    if (!m_painter.begin(&m_printer)) return;
    const QRectF page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    // The painter's origin is the paint rectangle's corner.
    m_body = QRectF(0, 0, page.width(), page.height() - Millimetres(kFooterMm));
    m_y = m_body.top();
    Footer();
}

ReportPainter::~ReportPainter() {
    if (m_painter.isActive()) m_painter.end();
}

double ReportPainter::Millimetres(double mm) const {
    return mm * m_printer.resolution() / 25.4;
}

QFont ReportPainter::Font(double points, bool bold) const {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

bool ReportPainter::MakeRoom(double height) {
    if (m_y + height <= m_body.bottom() || m_y <= m_body.top()) return false;
    NewPage();
    return true;
}

void ReportPainter::NewPage() {
    m_printer.newPage();
    ++m_page;
    m_y = m_body.top();
    Footer();
}

void ReportPainter::Footer() {
    m_painter.setFont(Font(kFooterPoints));
    m_painter.setPen(Qt::black);
    const QRectF footer(m_body.left(), m_body.bottom(), m_body.width(), Millimetres(kFooterMm));
    m_painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                       QStringLiteral("Страница %1").arg(m_page + 1));
}

void ReportPainter::Place(double height, const QString& kind, const QString& text) {
    m_placed.push_back({m_page, QRectF(m_body.left(), m_y, m_body.width(), height), kind, text});
}

double ReportPainter::TextHeight(const QString& text, const QFont& font, double width) const {
    const QFontMetricsF metrics(font, &m_printer);
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
}

void ReportPainter::Heading(const QString& text, int level) {
    const QFont font = Font(level <= 1 ? 15 : level == 2 ? 12.5 : 11, true);
    const double height = TextHeight(text, font, m_body.width());
    // A heading stays with at least a few lines of what follows it.
    const double following = 4 * QFontMetricsF(Font(kBodyPoints), &m_printer).lineSpacing();
    if (m_y > m_body.top()) m_y += Millimetres(level <= 2 ? kGapMm * 1.5 : kGapMm);
    MakeRoom(height + following);
    Place(height, QStringLiteral("heading"), text);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRectF(m_body.left(), m_y, m_body.width(), height), Qt::TextWordWrap, text);
    m_y += height + Millimetres(kGapMm / 2);
}

void ReportPainter::Paragraph(const QString& richText) {
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&m_printer);
    document.setDefaultFont(Font(kBodyPoints));
    document.setDocumentMargin(0);
    document.setHtml(richText);
    document.setTextWidth(m_body.width());
    const double height = document.size().height();
    MakeRoom(height);
    Place(height, QStringLiteral("paragraph"), document.toPlainText());
    m_painter.save();
    m_painter.translate(m_body.left(), m_y);
    document.drawContents(&m_painter);
    m_painter.restore();
    m_y += height + Millimetres(kGapMm);
}

void ReportPainter::Charts(const std::vector<QChart*>& charts, double heightMm) {
    if (charts.empty()) return;
    const double gap = Millimetres(kChartGapMm);
    const double count = static_cast<double>(charts.size());
    const double width = (m_body.width() - gap * (count - 1)) / count;
    const double height = Millimetres(heightMm);
    MakeRoom(height);
    Place(height, QStringLiteral("charts"), QString());
    const QSize laidOut(qRound(width / m_printer.resolution() * 25.4 * kChartDotsPerMm),
                        qRound(heightMm * kChartDotsPerMm));
    double x = m_body.left();
    for (QChart* chart : charts) {
        MakeReadable(chart);
        // A view lays the chart's axes out as the window does; it is never on the screen.
        QChartView view(chart);  // owns the chart from here on
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.setFrameShape(QFrame::NoFrame);
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(laidOut);
        view.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.render(&m_painter, QRectF(x, m_y, width, height), QRect(QPoint(), laidOut));
        x += width + gap;
    }
    m_y += height + Millimetres(kGapMm);
}

std::vector<double> ReportPainter::ColumnWidths(const std::vector<Column>& columns,
                                                const std::vector<Row>& rows, const QFont& font,
                                                const QFont& bold) const {
    const double padding = 2 * Millimetres(kCellPaddingMm);
    // What a column cannot do without: its widest word, which a line never breaks.
    const auto widestWord = [this](const QString& text, const QFont& in) {
        const QFontMetricsF metrics(in, &m_printer);
        double widest = 0;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
        return widest;
    };
    double shares = 0;
    for (const Column& column : columns) shares += column.share;
    std::vector<double> least(columns.size(), 0);
    std::vector<double> widths(columns.size(), 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        least[c] = widestWord(columns[c].heading, bold);
        for (const Row& row : rows) {
            if (c < static_cast<std::size_t>(row.cells.size())) {
                least[c] = std::max(least[c], widestWord(row.cells[static_cast<int>(c)], font));
            }
        }
        least[c] += padding;
        widths[c] = std::max(least[c], m_body.width() * columns[c].share / shares);
    }
    // What the widened columns took comes off the others, in proportion to what they can
    // give, so that the table stays as wide as the page.
    double total = 0;
    double slack = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        total += widths[c];
        slack += widths[c] - least[c];
    }
    const double excess = total - m_body.width();
    if (excess > 0 && slack > 0) {
        const double taken = std::min(1.0, excess / slack);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            widths[c] -= (widths[c] - least[c]) * taken;
        }
    }
    return widths;
}

double ReportPainter::RowHeight(const std::vector<double>& widths, const QStringList& cells,
                                const QFont& font) const {
    const double padding = Millimetres(kCellPaddingMm);
    double height = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const QString text =
            c < static_cast<std::size_t>(cells.size()) ? cells[static_cast<int>(c)] : QString();
        height = std::max(height, TextHeight(text, font, widths[c] - 2 * padding));
    }
    return height + 2 * padding;
}

void ReportPainter::PaintRow(const std::vector<Column>& columns, const std::vector<double>& widths,
                             const QStringList& cells, const QFont& font, double height,
                             const QColor& background, const QString& kind) {
    const double padding = Millimetres(kCellPaddingMm);
    Place(height, kind, cells.join(QLatin1Char('|')));
    const QRectF row(m_body.left(), m_y, m_body.width(), height);
    if (background.isValid()) m_painter.fillRect(row, background);
    m_painter.setFont(font);
    QPen rule(kRule);
    rule.setWidthF(Millimetres(0.15));
    double x = m_body.left();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QRectF cell(x, m_y, widths[c], height);
        m_painter.setPen(Qt::black);
        const QString text =
            c < static_cast<std::size_t>(cells.size()) ? cells[static_cast<int>(c)] : QString();
        m_painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                           Qt::TextWordWrap | columns[c].alignment | Qt::AlignTop, text);
        m_painter.setPen(rule);
        m_painter.drawRect(cell);
        x += widths[c];
    }
    m_y += height;
}

void ReportPainter::Table(const std::vector<Column>& columns, const std::vector<Row>& rows) {
    const QFont font = Font(kTablePoints);
    const QFont bold = Font(kTablePoints, true);
    QStringList headings;
    for (const Column& column : columns) headings << column.heading;
    const std::vector<double> widths = ColumnWidths(columns, rows, font, bold);
    const double headerHeight = RowHeight(widths, headings, bold);
    const double firstRow = rows.empty() ? 0 : RowHeight(widths, rows.front().cells, font);
    MakeRoom(headerHeight + firstRow);
    const auto header = [&] {
        PaintRow(columns, widths, headings, bold, headerHeight, kHeaderFill,
                 QStringLiteral("header"));
    };
    header();
    for (const Row& row : rows) {
        const double height = RowHeight(widths, row.cells, font);
        // A row goes whole onto the next page, under the header row again.
        if (MakeRoom(height)) header();
        PaintRow(columns, widths, row.cells, font, height, row.background, QStringLiteral("row"));
    }
    m_y += Millimetres(kGapMm);
}

}  // namespace ardo
