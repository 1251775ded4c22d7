#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assessment/TestQuestions.h"
#include "results/ResultEvent.h"
#include "results/ResultRowStore.h"
#include "results/ResultsSource.h"
#include "shell/results/EncodedTestLocks.h"

class QTimer;
class QWidget;

namespace ardo {

// The results window's reading of its source: the first read when a source is set, then
// again every few seconds while the window is shown, each off the window's thread, and a
// source that has not changed since its last read is not read again. Beside the events it
// keeps the questions of each test the results name (read once per test file) and which of
// those tests are encoded. The events are kept compactly (ResultRowStore), as a school's
// results file may hold a hundred thousand.
class ResultsLoader : public QObject {
    Q_OBJECT

public:
    using Events = std::shared_ptr<const ResultRowStore>;

    explicit ResultsLoader(QObject* parent = nullptr);
    // Waits for a read under way.
    ~ResultsLoader() override;

    // Reads from this source from now on; what the last one gave is dropped at once, and
    // the first read starts.
    void SetSource(const ResultsSource& source);
    const ResultsSource& Source() const { return m_source; }
    // Reads the source again, unless a read is under way.
    void Refresh();
    bool IsLoading() const;
    // Reads again every interval while refreshing is on.
    void SetRefreshInterval(int milliseconds);
    void StartRefreshing();
    void StopRefreshing();

    // The events of the last read that changed anything: each once, oldest first. Each
    // read that changes them gives a new list, so one taken earlier stays as it was.
    const Events& AllEvents() const { return m_events; }
    // What the last read could not read (Russian).
    const std::vector<std::string>& Problems() const { return m_problems; }
    // Results files read the last time.
    int FileCount() const { return m_fileCount; }
    // The questions of a test file the results name; empty when it does not read.
    const std::vector<TestQuestion>& QuestionsOf(const std::string& testFile) const;
    // The texts of a test file's marks in the test's order; empty when it does not read.
    const std::vector<std::string>& MarksOf(const std::string& testFile) const;
    // The number of answers of each question, by test file and question number.
    std::map<std::string, std::map<int, int>> AnswerCounts() const;
    EncodedTestLocks& Locks() { return m_locks; }
    const EncodedTestLocks& Locks() const { return m_locks; }
    // Asks for an encoded test's password (EncodedTestLocks::Unlock); once given, a sealed
    // test's questions, which do not read without it, are read, and its results' protected
    // answers are opened, in new events.
    bool Unlock(const std::string& testFile, QWidget* parent);
    // Opens the protected answers of the tests unlocked since the events were read (in new
    // events, when there are any).
    void OpenUnlocked();

signals:
    // The events are new: a read found a change, or a new source dropped the old ones.
    void EventsChanged();
    // A read has finished, whether it found anything new or not.
    void Loaded();

private:
    // What a read gives back; its events are held by a pointer, so that handing the load
    // over copies none of them.
    struct Load {
        ResultsSource::Loaded results;  // with no events: they are in events
        Events events;
        // The questions of test files not read before (empty when a file does not read).
        std::map<std::string, std::vector<TestQuestion>> questions;
        std::map<std::string, std::vector<std::string>> marks;  // of the same files
        std::vector<std::string> encodedTests;                  // of those files
    };
    static Load Read(const ResultsSource& source, const std::string& stamp,
                     std::vector<std::string> knownTests);
    void Apply();
    // The events with the answers of the opened tests' results opened; the same list when
    // there is nothing to open.
    Events Opened(const Events& events) const;

    ResultsSource m_source;
    Events m_events;
    std::string m_stamp;  // the source as last read (ResultsSource::Loaded::stamp)
    std::vector<std::string> m_problems;
    int m_fileCount = 0;
    std::map<std::string, std::vector<TestQuestion>> m_questions;
    std::map<std::string, std::vector<std::string>> m_marks;
    EncodedTestLocks m_locks;
    QFutureWatcher<Load>* m_loading = nullptr;
    bool m_loadAgain = false;  // the source changed during a read
    QTimer* m_refreshTimer = nullptr;
};

}  // namespace ardo
