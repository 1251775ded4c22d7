#include "tools/PasswordInput.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr std::string_view kNoTerminal =
    "Нет терминала для ввода пароля; используйте --password-stdin."_cp1251;
constexpr std::string_view kNoPassword = "Пароль не введен."_cp1251;
constexpr std::string_view kNotCp1251 =
    "Пароль содержит символы, которых нет в кодировке Windows-1251."_cp1251;

// The terminal whose echo is off while a password is typed, so that an interrupt can put
// it back before the program ends.
volatile std::sig_atomic_t g_silencedTerminal = -1;
termios g_savedTerminal{};

void RestoreTerminalAndDie(int signal) {
    if (g_silencedTerminal >= 0) tcsetattr(g_silencedTerminal, TCSAFLUSH, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

}  // namespace

std::optional<std::string> PasswordInput::Ask(std::string_view prompt) {
    std::optional<std::string> line =
        m_fromStdin ? ReadLineFromStdin() : ReadLineFromTerminal(prompt);
    if (!line) return std::nullopt;
    // Passwords are stored as Windows-1251 bytes, as the desktop program's dialogs take them.
    std::string password = Utf8ToCp1251(*line, '\0');
    if (password.find('\0') != std::string::npos) {
        m_problem = kNotCp1251;
        return std::nullopt;
    }
    return password;
}

std::optional<std::string> PasswordInput::ReadLineFromStdin() {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty()) {
        m_problem = kNoPassword;
        return std::nullopt;
    }
    StripLineEnd(line);
    return line;
}

std::optional<std::string> PasswordInput::ReadLineFromTerminal(std::string_view prompt) {
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios saved{};
    if (terminal < 0 || tcgetattr(terminal, &saved) != 0) {
        if (terminal >= 0) close(terminal);
        m_problem = kNoTerminal;
        return std::nullopt;
    }
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    g_savedTerminal = saved;
    g_silencedTerminal = terminal;
    const auto previousInterrupt = std::signal(SIGINT, RestoreTerminalAndDie);
    const auto previousTerminate = std::signal(SIGTERM, RestoreTerminalAndDie);
    const auto previousHangUp = std::signal(SIGHUP, RestoreTerminalAndDie);
    tcsetattr(terminal, TCSAFLUSH, &silent);
    (void)!write(terminal, prompt.data(), prompt.size());

    std::string line;
    bool gotLine = false;
    char c = 0;
    while (read(terminal, &c, 1) == 1) {
        if (c == '\n') {
            gotLine = true;
            break;
        }
        line += c;
    }
    tcsetattr(terminal, TCSAFLUSH, &saved);
    g_silencedTerminal = -1;
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    std::signal(SIGHUP, previousHangUp);
    close(terminal);
    if (!gotLine && line.empty()) {
        m_problem = kNoPassword;
        return std::nullopt;
    }
    StripLineEnd(line);
    return line;
}

}  // namespace ardo
