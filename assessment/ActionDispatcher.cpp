#include "assessment/ActionDispatcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "assessment/DebugTrace.h"
#include "assessment/Journal.h"
#include "assessment/PageText.h"
#include "assessment/QuestionListWriter.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/ResultRecorder.h"
#include "assessment/Scoring.h"
#include "assessment/TagSearch.h"
#include "assessment/TestPageWriter.h"
#include "assessment/UnreadableTestPage.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "platform/FileOpening.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

namespace fs = std::filesystem;
using Action = ActionRequest::Action;

// A stream buffer that writes through a file descriptor.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : m_fd(fd) {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (Flush() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush(); }

private:
    int Flush() {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        bool failed = false;
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                failed = true;
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return failed ? -1 : 0;
    }

    int m_fd;
    std::array<char, 8192> m_buffer{};
};

// The file one page is written into: created (or emptied) on construction, closed by
// Close() or on destruction. Writes to a file that did not open go nowhere. A page file
// sits in a folder others may write to and shows the right answers: it is this account's
// alone (0600), another account's page there is not written over, a symbolic link at the
// path is not followed, and a FIFO planted there is refused rather than waited on.
class PageFile {
public:
    explicit PageFile(const std::string& path)
        : m_fd(OpenPage(path)), m_buffer(m_fd), m_stream(&m_buffer) {
        if (m_fd < 0) m_stream.setstate(std::ios::badbit);
    }
    ~PageFile() { Close(); }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    std::ostream& Stream() { return m_stream; }

    void Close() {
        if (m_fd < 0) return;
        m_stream.flush();
        ::close(m_fd);
        m_fd = -1;
    }

private:
    static int OpenPage(const std::string& path) {
        FileRefusal why = FileRefusal::None;
        const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, true, why);
        if (fd >= 0) ::fchmod(fd, S_IRUSR | S_IWUSR);  // a page left by an older version too
        return fd;
    }

    int m_fd;
    DescriptorBuffer m_buffer;
    std::ostream m_stream;
};

// The full path of the folder the test lies in.
std::string TestFolder(const std::string& testPath) {
    std::error_code error;
    const fs::path full = fs::absolute(testPath, error);
    return (error ? fs::path(testPath) : full).lexically_normal().parent_path().string();
}

// The folder of the private page: the user's runtime folder, which only the user can
// enter and which is emptied at logout, or the system's temporary folder without one.
std::string PrivatePageFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const std::string folder = std::string(runtime) + "/ardo";
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
            std::error_code error;
            if (fs::is_directory(folder, error)) return folder;
        }
    }
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

}  // namespace

ActionDispatcher::ActionDispatcher(ActionHost& host, std::string modulePath, bool resultsToServer)
    : m_host(host), m_strModulePath(std::move(modulePath)), m_resultsToServer(resultsToServer) {}

ActionDispatcher::~ActionDispatcher() {
    const bool keep = m_keepPrivatePageFile && m_privatePageHoldsTest;
    if (!m_privatePagePath.empty() && !keep) {
        ::unlink(m_privatePagePath.c_str());
    }
}

void ActionDispatcher::BeforeNavigate2(const std::string& url, bool& cancel) {
    // Page files, the blank page and images are no requests: they load as usual.
    if (!ActionRequest::IsRequest(url)) return;
    cancel = true;
    const std::optional<ActionRequest> request = ActionRequest::FromUrl(url);
    if (!request) return;

    switch (const Action action = request->RequestedAction()) {
        case Action::StartTest:
        case Action::Ready:
        case Action::PrepareToList:
        case Action::GetList:
            RunPageAction(action, *request);
            break;
        case Action::ShowLog:
            ShowLog(*request);
            break;
        case Action::Continue:
            Continue();
            break;
        case Action::None:
            break;
    }
}

void ActionDispatcher::RunPageAction(Action action, const ActionRequest& request) {
    const std::string testPath = request.TestPath();
    // The answers of a test come back once. A Ready for a page that is no running test
    // (a second click on the submit button before the result page shows, or a request
    // sent from anywhere else) is neither scored nor journalled again.
    if (action == Action::Ready && (m_recording || !IsRunningTestPage(testPath))) return;

    auto source = std::make_shared<TestSource>();
    const bool opened = source->Open(testPath, 1);
    if (action == Action::Ready && opened) {
        FinishTest(std::move(source), request);
        return;
    }
    const std::string query = request.Query();
    std::optional<SpooledEvent> started;
    WriteAndShowPage(action, *source, opened, testPath, [&](std::ostream& out) {
        return WritePage(action, *source, out, query, started);
    });
    if (action == Action::StartTest) m_state.attemptId = started ? started->id : std::string();
    // The started row may wait on the results file's lock: the test page is out already.
    if (started) {
        m_host.RunInBackground(
            [record = std::move(*started), toServer = m_resultsToServer] {
                std::string ignored;  // a test page has no place to say it
                ResultRecorder(toServer).Write(record, ignored);
            },
            [] {});
    }
}

void ActionDispatcher::FinishTest(std::shared_ptr<TestSource> source,
                                  const ActionRequest& request) {
    // Scored once; the record and the page are both written from that one result.
    std::optional<FocusAbsences> absences;
    if (m_state.recordFocus) absences = m_state.focusAbsences;
    auto finished = std::make_shared<FinishedTest>();
    finished->result = Scoring(*source).Score(SubmittedFields(request.Query()), absences);
    if (!m_trial) {
        finished->record = ResultRecorder(m_resultsToServer)
                               .FinishedRecord(*source, finished->result, m_state.attemptId);
    }
    m_state.attemptId.clear();

    // The record may wait on a journal that another computer holds: it is written away
    // from the window, and the result page, with the spool's notice when there is one,
    // is written once the record is safe.
    m_recording = true;
    const std::string testPath = request.TestPath();
    m_host.RunInBackground(
        [finished, toServer = m_resultsToServer] {
            if (finished->record)
                ResultRecorder(toServer).Write(*finished->record, finished->notice);
        },
        [this, source, finished, testPath] {
            m_recording = false;
            WriteAndShowPage(Action::Ready, *source, true, testPath, [&](std::ostream& out) {
                ResultPageWriter(*source, m_strModulePath)
                    .WriteResultPage(out, finished->result, finished->notice);
                return false;
            });
        });
}

void ActionDispatcher::WriteAndShowPage(Action action, TestSource& source, bool opened,
                                        const std::string& testPath, const PageWrite& write) {
    const bool traced = action == Action::GetList;
    const std::string tracePath = traced ? DebugTracePath() : std::string();

    // A file that did not open as a test gets no page file: its notice goes to the private
    // file. So does the page of a test whose page file cannot be created, rather than
    // leaving whatever stale page lies at the page path to be shown.
    std::string pagePath = opened ? PageFilePath(testPath) : PrivatePagePath();
    auto page = std::make_unique<PageFile>(pagePath);
    if (opened && !page->IsOpen() && !PrivatePagePath().empty()) {
        pagePath = PrivatePagePath();
        page = std::make_unique<PageFile>(pagePath);
    }
    m_state.pagePath = pagePath;
    if (pagePath == m_privatePagePath) m_privatePageHoldsTest = opened;
    if (traced) {
        DebugTrace(tracePath, "%s%s\n\n",
                   "Список вопросов. Начало. Имя временного файла:\n"_cp1251.data(),
                   pagePath.c_str());
        DebugTrace(tracePath, "%s%x\n\n",
                   "Список вопросов. Выходной файл создан. Дескриптор:\n"_cp1251.data(),
                   static_cast<unsigned>(page->Descriptor()));
    }

    bool answersCanComeBack = false;
    if (opened && pagePath == PageFilePath(testPath)) {
        answersCanComeBack = write(page->Stream());
    } else if (opened) {
        // The page lies away from its test: its relative addresses (the test's pictures,
        // its own buttons) must still find the files beside the test.
        std::ostringstream text;
        answersCanComeBack = write(text);
        std::string bytes = std::move(text).str();
        InsertBaseFolder(bytes, TestFolder(testPath));
        WriteText(page->Stream(), bytes);
    } else {
        WriteUnreadableTestPage(page->Stream(), testPath, source.Status());
    }
    source.Close();
    if (traced) {
        DebugTrace(tracePath, "%s%s\n\n", "Открыт и закрыт входной файл:\n"_cp1251.data(),
                   testPath.c_str());
    }
    page->Close();
    if (traced) DebugTrace(tracePath, "%s", "Закрыт выходной файл.\n\n"_cp1251.data());

    // A test counts as running only while its answers can come back: a test page without
    // the script that sends them (a test cut off before its /BODY tag) must not keep the
    // window from closing. For the same reason a Ready ends the test even when its file
    // no longer opens.
    if (action == Action::StartTest) {
        m_state.testRunning = answersCanComeBack;
        m_state.focusAbsences = {};
    }
    if (action == Action::Ready) m_state.testRunning = false;

    m_host.PostShowPage(m_state.pagePath);
    if (traced) DebugTrace(tracePath, "%s", "Послали сообщение обновиться...\n\n"_cp1251.data());
}

bool ActionDispatcher::WritePage(Action action, TestSource& source, std::ostream& out,
                                 const std::string& query, std::optional<SpooledEvent>& started) {
    switch (action) {
        case Action::StartTest: {
            TestPageWriter writer(source, m_strModulePath);
            writer.SetKeyboardAnswering(m_keyboardAnswering);
            writer.WriteTestPage(out, query);
            // A page that cannot send its answers back starts nothing that could finish.
            if (writer.CanSendAnswers() && !m_trial)
                started = ResultRecorder(m_resultsToServer).StartedRecord(source, query);
            return writer.CanSendAnswers();
        }
        case Action::PrepareToList:
            QuestionListWriter(source, m_strModulePath).WriteListParameterPage(out, query);
            break;
        case Action::GetList:
            QuestionListWriter(source, m_strModulePath).WriteQuestionList(out, query);
            break;
        default:
            break;
    }
    return false;
}

void ActionDispatcher::ShowLog(const ActionRequest& request) {
    const std::string testPath = request.TestPath();
    TestSource source;
    const bool opened = source.Open(testPath, 1);

    // Only the first LOG tag counts, and it must name its file.
    const int logTag = opened ? FindNextTag(source, -1, "log") : -1;
    if (logTag == -1 || !source.FindAttribute(logTag, "file")) {
        source.Close();
        m_host.HideBrowser();
        m_state.shown = false;
        m_host.RestoreMainWindow();
        m_host.ShowMessage(std::string("Для выбранного теста файла журнала не существует"_cp1251));
        return;
    }

    const std::string journalPath =
        Journal::JournalPath(testPath, source.AttributeValue(logTag, "file"));
    source.Close();
    // A journal that does not open is shown all the same: the window reports what it finds.
    // Preparing it takes the journal's lock, which another computer may hold a while.
    m_host.RunInBackground([journalPath] { Journal::PrepareJournal(journalPath); },
                           [this, journalPath] {
                               m_state.pagePath = journalPath;
                               m_host.PostShowPage(m_state.pagePath);
                           });
}

void ActionDispatcher::Continue() {
    m_host.HideBrowser();
    m_state.shown = false;
    m_host.LoadBlankPage();
    m_host.RestoreMainWindow();
}

bool ActionDispatcher::IsRunningTestPage(const std::string& testPath) const {
    if (!m_state.testRunning) return false;
    const std::string& shown = m_state.pagePath;
    return shown == PageFilePath(testPath) ||
           (!m_privatePagePath.empty() && shown == m_privatePagePath);
}

const std::string& ActionDispatcher::PrivatePagePath() {
    if (m_privatePagePath.empty()) {
        // mkstemps creates the file for this user alone, under a name nobody can take first.
        std::string pattern = PrivatePageFolder() + "/ardo-page-XXXXXX.htm";
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd >= 0) {
            ::close(fd);
            m_privatePagePath = pattern;
        }
    }
    return m_privatePagePath;
}

}  // namespace ardo
