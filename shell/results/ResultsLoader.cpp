#include "shell/results/ResultsLoader.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrent>

#include <malloc.h>

#include <algorithm>
#include <set>

#include "documents/TestSource.h"

namespace ardo {

namespace {

constexpr int kRefreshMilliseconds = 5000;

}  // namespace

ResultsLoader::ResultsLoader(QObject* parent)
    : QObject(parent), m_events(std::make_shared<const ResultRowStore>()) {
    m_loading = new QFutureWatcher<Load>(this);
    connect(m_loading, &QFutureWatcher<Load>::finished, this, &ResultsLoader::Apply);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshMilliseconds);
    connect(m_refreshTimer, &QTimer::timeout, this, &ResultsLoader::Refresh);
}

ResultsLoader::~ResultsLoader() {
    m_loading->waitForFinished();
}

void ResultsLoader::SetSource(const ResultsSource& source) {
    m_source = source;
    m_stamp.clear();
    m_events = std::make_shared<const ResultRowStore>();
    m_problems.clear();
    emit EventsChanged();
    if (IsLoading()) {
        m_loadAgain = true;
    } else {
        Refresh();
    }
}

bool ResultsLoader::IsLoading() const {
    return m_loading->isRunning();
}

void ResultsLoader::SetRefreshInterval(int milliseconds) {
    m_refreshTimer->setInterval(milliseconds);
}

void ResultsLoader::StartRefreshing() {
    m_refreshTimer->start();
}

void ResultsLoader::StopRefreshing() {
    m_refreshTimer->stop();
}

void ResultsLoader::Refresh() {
    if (IsLoading()) return;
    std::vector<std::string> known;
    for (const auto& entry : m_questions) known.push_back(entry.first);
    m_loading->setFuture(
        QtConcurrent::run(&ResultsLoader::Read, m_source, m_stamp, std::move(known)));
}

ResultsLoader::Load ResultsLoader::Read(const ResultsSource& source, const std::string& stamp,
                                        std::vector<std::string> knownTests) {
    Load load;
    auto rows = std::make_shared<ResultRowStore>();
    load.results = source.LoadRows(*rows, stamp);
    std::set<std::string, std::less<>> known(knownTests.begin(), knownTests.end());
    for (std::size_t at = 0; at < rows->size(); ++at) {
        if (rows->KindAt(at) != ResultEvent::Kind::Finished) continue;
        const std::string_view testFile = rows->TestFileAt(at);
        if (known.contains(testFile)) continue;
        const std::string& file = *known.emplace(testFile).first;
        TestSource test;
        std::vector<TestQuestion>& questions = load.questions[file];
        if (test.Open(file)) {
            questions = ReadTestQuestions(test);
            load.marks[file] = ReadTestMarks(test);
        }
        if (test.IsEncoded() || rows->TestEncodedAt(at)) load.encodedTests.push_back(file);
    }
    load.events = std::move(rows);
    // What the read took for a while (the file's pieces, the order of the rows) is given
    // back to the system now, before the window builds its table, not kept by the allocator.
    malloc_trim(0);
    return load;
}

void ResultsLoader::Apply() {
    if (m_loadAgain) {
        // The source changed while this read was under way: what it read is of no use.
        m_loadAgain = false;
        Refresh();
        return;
    }
    Load load = m_loading->result();
    m_problems = std::move(load.results.problems);
    m_questions.merge(load.questions);
    m_marks.merge(load.marks);
    for (const std::string& test : load.encodedTests) m_locks.MarkEncoded(test);
    m_fileCount = static_cast<int>(load.results.files.size());
    if (!load.results.failed && !load.results.unchanged) {
        m_stamp = load.results.stamp;
        m_events = Opened(load.events);
        emit EventsChanged();
    }
    emit Loaded();
}

bool ResultsLoader::Unlock(const std::string& testFile, QWidget* parent) {
    if (!m_locks.Unlock(testFile, parent)) return false;
    if (QuestionsOf(testFile).empty()) {
        // The key is kept for the run now, so the sealed file opens.
        TestSource test;
        if (test.Open(testFile)) {
            m_questions[testFile] = ReadTestQuestions(test);
            m_marks[testFile] = ReadTestMarks(test);
        }
    }
    OpenUnlocked();
    return true;
}

void ResultsLoader::OpenUnlocked() {
    Events opened = Opened(m_events);
    if (opened == m_events) return;
    m_events = std::move(opened);
    emit EventsChanged();
}

ResultsLoader::Events ResultsLoader::Opened(const Events& events) const {
    if (!events) return events;
    ResultsReader::Row row;
    const auto canOpen = [&](std::size_t at) {
        if (!events->TestEncodedAt(at)) return false;
        events->ReadRow(at, row);
        return m_locks.CanOpen(row);
    };
    std::size_t first = 0;
    while (first < events->size() && !canOpen(first)) ++first;
    if (first == events->size()) return events;
    // A new store, the opened results made events again with their questions.
    auto opened = std::make_shared<ResultRowStore>();
    for (std::size_t at = 0; at < events->size(); ++at) {
        if (at >= first && canOpen(at)) {
            ResultEvent event = events->EventAt(at);
            m_locks.OpenAnswers(event);
            opened->Add(event);
        } else {
            events->ReadRow(at, row);
            opened->Add(row);
        }
    }
    return opened;
}

const std::vector<TestQuestion>& ResultsLoader::QuestionsOf(const std::string& testFile) const {
    static const std::vector<TestQuestion> kNone;
    const auto found = m_questions.find(testFile);
    return found != m_questions.end() ? found->second : kNone;
}

const std::vector<std::string>& ResultsLoader::MarksOf(const std::string& testFile) const {
    static const std::vector<std::string> kNone;
    const auto found = m_marks.find(testFile);
    return found != m_marks.end() ? found->second : kNone;
}

std::map<std::string, std::map<int, int>> ResultsLoader::AnswerCounts() const {
    std::map<std::string, std::map<int, int>> counts;
    for (const auto& [file, questions] : m_questions) {
        for (const TestQuestion& question : questions) {
            counts[file][question.number] = static_cast<int>(question.answers.size());
        }
    }
    return counts;
}

}  // namespace ardo
