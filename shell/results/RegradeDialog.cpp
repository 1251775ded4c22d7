#include "shell/results/RegradeDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "assessment/ResultRecorder.h"
#include "documents/TestSource.h"
#include "results/ResultSpool.h"
#include "shell/common/FileDialog.h"
#include "shell/common/MessageBox.h"
#include "shell/results/EncodedTestLocks.h"
#include "shell/results/ResultsTableModel.h"
#include "shell/results/ServerUploader.h"

namespace ardo {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString FileText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// "7 из 10, «хорошо»".
QString ScoreText(const ResultEvent& result) {
    QString text = QStringLiteral("%1 из %2").arg(result.points).arg(result.maxPoints);
    if (!result.mark.empty()) text += QStringLiteral(", «%1»").arg(Text(result.mark));
    return text;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The test's file as its results name it, where it is still found on this computer; else
// the teacher points to it.
std::string TestFileOf(QWidget* parent, const std::string& title, const std::string& fileName,
                       const std::vector<ResultEvent>& events) {
    for (const ResultEvent& event : events) {
        std::error_code error;
        if (event.testTitle == title && FileName(event.testFile) == fileName &&
            std::filesystem::is_regular_file(event.testFile, error)) {
            return event.testFile;
        }
    }
    const QString path = FileDialog::GetOpenFileName(parent, FileDialog::TestFileFilter(),
                                                     QStringLiteral("q"), FileDialog::Place::Tests);
    return QFile::encodeName(path).toStdString();
}

RegradeDialog::Target TargetOf(const ResultsSource& source, const TestSource& test,
                               const std::string& testFile, const ServerUploader& uploader) {
    RegradeDialog::Target target;
    switch (source.kind) {
        case ResultsSource::Kind::File:
            target.resultsFile = source.file;
            break;
        case ResultsSource::Kind::TestFolders:
            target.resultsFile = ResultRecorder::ResultsFileOf(test, testFile);
            break;
        case ResultsSource::Kind::Server:
            break;
    }
    target.toServer = uploader.HasServer();
    target.spoolFolder =
        uploader.SpoolFolder().empty() ? ResultSpool::DefaultFolder() : uploader.SpoolFolder();
    return target;
}

QString TargetText(const RegradeDialog::Target& target) {
    if (!target.resultsFile.empty() && target.toServer) {
        return QStringLiteral("в файл результатов %1 и на сервер результатов")
            .arg(FileText(target.resultsFile));
    }
    if (!target.resultsFile.empty()) {
        return QStringLiteral("в файл результатов %1").arg(FileText(target.resultsFile));
    }
    return QStringLiteral("на сервер результатов");
}

}  // namespace

RegradeDialog::RegradeDialog(const QString& testTitle, std::vector<Regrading::Line> lines,
                             Target target, QWidget* parent)
    : QDialog(parent), m_lines(std::move(lines)), m_target(std::move(target)) {
    setWindowTitle(QStringLiteral("Пересчёт баллов: ") + testTitle);
    setObjectName(QStringLiteral("regradeDialog"));
    auto* layout = new QVBoxLayout(this);

    m_table = new QTableWidget(static_cast<int>(m_lines.size()), 4, this);
    m_table->setObjectName(QStringLiteral("regradeTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Тестируемый"),
                                        QStringLiteral("Было"), QStringLiteral("Стало")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const Regrading::Line& line = m_lines[static_cast<std::size_t>(row)];
        const QDateTime time = ResultsTableModel::EventTime(line.recorded);
        const QString cells[] = {
            time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                           : Text(line.recorded.time),
            Text(line.recorded.name), ScoreText(line.recorded),
            line.changes ? ScoreText(line.replacement) : QStringLiteral("без изменений")};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (line.changes) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    const int changes = Regrading::ChangeCount(m_lines);
    const bool somewhere = !m_target.resultsFile.empty() || m_target.toServer;
    QString note =
        QStringLiteral("Результатов теста: %1, изменятся: %2.").arg(m_lines.size()).arg(changes);
    if (changes > 0 && somewhere) {
        note += QStringLiteral(
                    " «Записать» добавит новые результаты %1; прежние останутся как "
                    "были, а сводка, анализ и выгрузка возьмут новые.")
                    .arg(TargetText(m_target));
    } else if (changes > 0) {
        note += QStringLiteral(
            " Записать их некуда: у теста нет журнала (тега LOG), а сервер "
            "результатов не задан.");
    }
    m_note = new QLabel(note, this);
    m_note->setObjectName(QStringLiteral("regradeNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    m_write = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::ActionRole);
    m_write->setObjectName(QStringLiteral("regradeWrite"));
    m_write->setEnabled(changes > 0 && somewhere);
    connect(m_write, &QPushButton::clicked, this, &RegradeDialog::Write);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

void RegradeDialog::Write() {
    int deferred = 0;
    m_recorded = Regrading::Record(m_lines, m_target.resultsFile, m_target.toServer,
                                   ResultSpool(m_target.spoolFolder), deferred);
    m_write->setEnabled(false);
    QString note =
        QStringLiteral("Записано новых результатов: %1; прежние сохранены.").arg(m_recorded);
    if (deferred > 0) {
        note += QStringLiteral(
                    " %1 из них файл результатов сейчас не принял: они сохранены "
                    "на этом компьютере и попадут туда позже.")
                    .arg(deferred);
    }
    m_note->setText(note);
}

int RegradeDialog::Run(QWidget* parent, const QStringList& test,
                       const std::vector<ResultEvent>& events, const ResultsSource& source,
                       const ServerUploader& uploader, EncodedTestLocks& locks) {
    if (test.size() != 2) {
        MessageBox::ShowPlain(QStringLiteral("Выберите тест в списке «Тест» над таблицей: баллы "
                                             "пересчитываются для одного теста."),
                              parent);
        return 0;
    }
    const std::string title = test[0].toStdString();
    const std::string testFile = TestFileOf(parent, title, test[1].toStdString(), events);
    if (testFile.empty()) return 0;
    TestSource probe;
    if (!probe.Open(testFile) && !probe.IsLocked()) {
        MessageBox::ShowPlain(
            QStringLiteral("Файл теста не открывается:\n%1").arg(FileText(testFile)), parent);
        return 0;
    }
    // The scores are the test's answer key: an encoded test shows them for its password.
    if (probe.IsEncoded() || probe.IsLocked()) {
        locks.MarkEncoded(testFile);
        if (!locks.Unlock(testFile, parent)) return 0;
    }
    TestSource corrected;
    if (!corrected.Open(testFile)) {
        MessageBox::ShowPlain(
            QStringLiteral("Файл теста не открывается:\n%1").arg(FileText(testFile)), parent);
        return 0;
    }
    // The results' protected answers open with the password just given.
    std::vector<ResultEvent> opened = events;
    locks.OpenAnswers(opened);
    ResultSelection latest;
    latest.SetTest(title, test[1].toStdString());
    for (const ResultEvent& event : opened) latest.Survey(event);
    std::vector<Regrading::Line> lines = Regrading(corrected, testFile).Lines(opened, latest);
    if (lines.empty()) {
        MessageBox::ShowPlain(
            QStringLiteral("У теста «%1» нет результатов для пересчёта.").arg(test[0]), parent);
        return 0;
    }
    RegradeDialog dialog(test[0], std::move(lines), TargetOf(source, corrected, testFile, uploader),
                         parent);
    dialog.exec();
    return dialog.Recorded();
}

}  // namespace ardo
