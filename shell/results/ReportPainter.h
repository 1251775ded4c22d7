#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QChart;
class QPrinter;

namespace ardo {

// Lays a report out on a printer's pages, one block under another: headings kept with what
// follows them, paragraphs of rich text, charts side by side, and tables as wide as the
// page whose rows are never split across pages and whose header row starts each page the
// table goes on to. Sizes are given in millimetres and points, so that a report reads the
// same on paper whatever the printer's resolution.
class ReportPainter {
public:
    struct Column {
        QString heading;
        double share = 1;  // of the table's width, against the other columns' shares
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    struct Row {
        QStringList cells;
        QColor background;  // none when invalid
    };
    // Where a block went, for the report's tests: its page (from 0), its rectangle in the
    // printer's pixels, and what it is ("heading", "paragraph", "charts", "header", "row").
    struct Placed {
        int page = 0;
        QRectF rect;
        QString kind;
        QString text;
    };

    explicit ReportPainter(QPrinter& printer);
    ~ReportPainter();
    ReportPainter(const ReportPainter&) = delete;
    ReportPainter& operator=(const ReportPainter&) = delete;

    // False when the printer could not be painted on (a file that cannot be written).
    bool IsActive() const { return m_painter.isActive(); }

    void Heading(const QString& text, int level);
    void Paragraph(const QString& richText);
    // The charts side by side across the page, each as high as heightMm; the report takes
    // them over and sets their text in sizes that read on paper.
    void Charts(const std::vector<QChart*>& charts, double heightMm);
    void Table(const std::vector<Column>& columns, const std::vector<Row>& rows);

    // Where everything went: the part of each page that is written on (the page number
    // under it), and each block, in the printer's pixels.
    struct Layout {
        QRectF body;
        std::vector<Placed> blocks;
        int pages = 0;
    };
    Layout Laid() const { return {m_body, m_placed, m_page + 1}; }

private:
    double Millimetres(double mm) const;
    QFont Font(double points, bool bold = false) const;
    // Starts a new page unless height fits under what the page holds.
    bool MakeRoom(double height);
    void NewPage();
    void Footer();
    double TextHeight(const QString& text, const QFont& font, double width) const;
    // Each column's width: its share of the page, but never narrower than its widest word.
    std::vector<double> ColumnWidths(const std::vector<Column>& columns,
                                     const std::vector<Row>& rows, const QFont& font,
                                     const QFont& bold) const;
    double RowHeight(const std::vector<double>& widths, const QStringList& cells,
                     const QFont& font) const;
    void PaintRow(const std::vector<Column>& columns, const std::vector<double>& widths,
                  const QStringList& cells, const QFont& font, double height,
                  const QColor& background, const QString& kind);
    void Place(double height, const QString& kind, const QString& text);

    QPrinter& m_printer;
    QPainter m_painter;
    QRectF m_body;
    double m_y = 0;  // where the next block starts
    int m_page = 0;
    std::vector<Placed> m_placed;
};

}  // namespace ardo
