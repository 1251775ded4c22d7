#include "tools/RequestCommand.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "assessment/ActionDispatcher.h"
#include "assessment/ActionRequest.h"
#include "assessment/Clock.h"
#include "assessment/SpoolDelivery.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "platform/FilePaths.h"
#include "platform/Settings.h"
#include "results/ResultSpool.h"
#include "text/Cp1251.h"
#include "tools/PasswordInput.h"
#include "tools/ServerCommands.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace {

constexpr char kArguments[] = "[--now SECONDS] [--module PATH] [--password-stdin] QUERY";

// The windows of one request, told on a stream.
class PrintingHost : public ActionHost {
public:
    explicit PrintingHost(std::ostream& out) : m_out(out) {}

    void PostShowPage(const std::string& pagePath) override {
        m_out << "show " << pagePath << '\n';
    }
    void HideBrowser() override { m_out << "hide\n"; }
    void LoadBlankPage() override { m_out << "blank\n"; }
    void RestoreMainWindow() override { m_out << "restore\n"; }
    void ShowMessage(const std::string& text) override {
        m_out << "message " << Cp1251ToUtf8(text) << '\n';
    }

    void PrintFlags(const TestWindowState& state) const {
        m_out << "m_strPagePath=" << state.pagePath << '\n'
              << "m_bTestRunning=" << (state.testRunning ? "true" : "false") << '\n'
              << "m_bShown=" << (state.shown ? "true" : "false") << '\n';
    }

private:
    std::ostream& m_out;
};

std::optional<std::time_t> ParseSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return static_cast<std::time_t>(value);
}

// The question list of an encoded test hands over its answer key: as in the program, it is
// written only for the test's password. A sealed test needs its password for every request
// that reads it, as the program asks it when such a test is started; the key it gives is
// kept for the request. False, with the message told, when the password is not given or
// not accepted; true for every other request.
bool PasswordGiven(const ActionRequest& request, bool passwordFromStdin, std::ostream& err) {
    const ActionRequest::Action action = request.RequestedAction();
    const bool listRequest =
        action == ActionRequest::Action::PrepareToList || action == ActionRequest::Action::GetList;
    TestSource source;
    const bool opened = source.Open(request.TestPath());
    if (!source.IsLocked() && (!opened || !listRequest || !source.IsEncoded())) return true;
    PasswordInput input(passwordFromStdin);
    const std::optional<std::string> password = input.Ask("Пароль: ");
    if (!password) {
        PrintMessage(err, input.Problem());
        return false;
    }
    switch (source.Unlock(*password)) {
        case TestSource::PasswordCheck::Accepted:
            return true;
        case TestSource::PasswordCheck::Wrong:
            PrintMessage(err, "Ошибочный пароль!!!"_cp1251);
            return false;
        case TestSource::PasswordCheck::Refused:
            break;
    }
    PrintMessage(err, source.Status());
    return false;
}

// For a page request about a file that does not open as a test, the path and the reason
// (Windows-1251); empty for every other request.
std::string UnreadableTestProblem(const ActionRequest& request) {
    switch (request.RequestedAction()) {
        case ActionRequest::Action::StartTest:
        case ActionRequest::Action::Ready:
        case ActionRequest::Action::PrepareToList:
        case ActionRequest::Action::GetList:
            break;
        default:
            return {};
    }
    TestSource source;
    if (source.Open(request.TestPath())) return {};
    return Utf8ToCp1251(request.TestPath()) + ": " + source.Status();
}

}  // namespace

int RunRequestCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    std::optional<std::time_t> now;
    std::string modulePath = DirectoryOf(ModulePath()) + "/ardo";
    std::optional<std::string> query;
    bool passwordFromStdin = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--now" && hasValue) {
            now = ParseSeconds(arguments[++i]);
            if (!now) {
                err << "ardo-tool request: --now wants whole seconds since 1970, not \""
                    << arguments[i] << "\"\n";
                return kExitUsage;
            }
        } else if (arg == "--module" && hasValue) {
            modulePath = arguments[++i];
        } else if (arg == "--password-stdin") {
            passwordFromStdin = true;
        } else if (arg.rfind("--", 0) == 0 || query) {
            return UsageError(err, "request", kArguments);
        } else {
            query = arg;
        }
    }
    if (!query) {
        return UsageError(err, "request", kArguments);
    }

    const ActionRequest request(*query);
    if (!PasswordGiven(request, passwordFromStdin, err)) return kExitFailure;

    if (now) Clock::SetFixedTime(now);
    PrintingHost host(out);
    TestWindowState state;
    // Read once: whether results go to a server, and to which.
    const Settings settings = Settings::Load(err);
    {
        ActionDispatcher dispatcher(host, modulePath, !settings.resultsServer.empty());
        dispatcher.KeepPrivatePageFile();
        // The window as it stands when the request comes: shown and no test running, but
        // for a Ready, which comes from the test page of its file while that test runs.
        dispatcher.State().shown = true;
        if (request.RequestedAction() == ActionRequest::Action::Ready) {
            dispatcher.State().testRunning = true;
            dispatcher.State().pagePath = PageFilePath(request.TestPath());
        }
        bool cancel = false;
        dispatcher.BeforeNavigate2(std::string(kSentinelUrl) + "?" + *query, cancel);
        state = dispatcher.State();
    }
    host.PrintFlags(state);
    Clock::SetFixedTime(std::nullopt);
    // As the program does after each request, what this one recorded goes on to the results
    // server when the settings name one; what cannot go now waits in the spool for
    // ardo-tool results push, and the reason is told.
    if (!settings.resultsServer.empty()) {
        ResultSpool spool(ResultSpool::DefaultFolder());
        std::ostringstream sent;  // the output stays what the window would do
        ReportServerPush(SpoolDelivery::HandOn(spool, settings.resultsServer, false), sent, err);
    }
    // The window would show a notice with the reason; here the reason is the error, and the
    // notice's private file is gone with the dispatcher.
    if (const std::string problem = UnreadableTestProblem(request); !problem.empty()) {
        PrintMessage(err, problem);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace ardo
