#include "tests/tool/support/ToolRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ardo::testing {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

[[noreturn]] void ExecTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(ARDO_TOOL)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(ARDO_TOOL, argv.data());
    _exit(127);
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input,
                const std::vector<std::string>& environment) {
    const fs::path inputFile =
        fs::temp_directory_path() / ("ardo-tool-in-" + std::to_string(getpid()));
    std::ofstream(inputFile, std::ios::binary) << input;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int in = open(inputFile.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        ExecTool(arguments);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ToolRun run;
    run.out = ReadAll(outPipe[0]);  // the outputs are small; stdout never fills while stderr waits
    run.err = ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(inputFile);
    return run;
}

}  // namespace ardo::testing
