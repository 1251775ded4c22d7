#include "tools/ExchangeCommands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "authoring/AikenFormat.h"
#include "authoring/GiftFormat.h"
#include "authoring/MoodleXmlFormat.h"
#include "authoring/QuizMarkup.h"
#include "documents/ReplaceFile.h"
#include "documents/TestSource.h"
#include "tools/PasswordInput.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kImportArguments = "[--format aiken|gift|moodle-xml] SOURCE RESULT.q";
constexpr std::string_view kExportArguments =
    "--format gift|moodle-xml [--password-stdin] TEST RESULT";
// Question banks are text; a larger file than this is none.
constexpr std::uintmax_t kMaxBankSize = 64u * 1024 * 1024;

struct ExchangeArguments {
    bool valid = false;
    bool passwordFromStdin = false;
    std::string format;
    std::string source;
    std::string result;
};

ExchangeArguments ParseArguments(const std::vector<std::string>& arguments,
                                 std::initializer_list<std::string_view> formats) {
    ExchangeArguments parsed;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--password-stdin") {
            parsed.passwordFromStdin = true;
        } else if (arguments[i] == "--format" && i + 1 < arguments.size()) {
            parsed.format = arguments[++i];
            if (std::find(formats.begin(), formats.end(), parsed.format) == formats.end()) {
                return parsed;
            }
        } else if (arguments[i].starts_with("--")) {
            return parsed;
        } else {
            paths.push_back(arguments[i]);
        }
    }
    if (paths.size() != 2) return parsed;
    parsed.source = paths[0];
    parsed.result = paths[1];
    parsed.valid = true;
    return parsed;
}

// The format a bank is in, by its name's extension or else by its first bytes.
std::string GuessFormat(const std::string& path, std::string_view bytes) {
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".xml" || bytes.find("<quiz") != std::string_view::npos) return "moodle-xml";
    if (extension == ".gift" || bytes.find('{') != std::string_view::npos) return "gift";
    return "aiken";
}

void PrintNotes(std::ostream& err, const std::string& file, const std::vector<QuizNote>& notes,
                std::string_view severity) {
    for (const QuizNote& note : notes) {
        err << file << ':' << std::max(note.line, 1) << ": " << severity << ": " << note.message
            << '\n';
    }
}

bool WriteResult(const std::string& path, const std::string& text, std::ostream& err) {
    if (ReplaceFile(path, [&text](std::ostream& file) { file << text; })) return true;
    err << "Не могу записать файл " << path << '\n';
    return false;
}

// The bank's pictures, each a file in the test's folder of pictures; their names are the
// bank's safe ones, never a path from the file.
bool WritePictures(const Quiz& quiz, const fs::path& folder, std::ostream& err) {
    if (quiz.pictures.empty()) return true;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        err << "Не могу создать папку " << folder.string() << '\n';
        return false;
    }
    for (const QuizPicture& picture : quiz.pictures) {
        if (!WriteResult((folder / picture.name).string(), picture.bytes, err)) return false;
    }
    return true;
}

int CountQuestions(const Quiz& quiz, bool descriptions) {
    int count = 0;
    for (const QuizCategory& category : quiz.categories) {
        for (const QuizQuestion& question : category.questions) {
            count += (question.kind == QuizQuestion::Kind::Description) == descriptions;
        }
    }
    return count;
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    const ExchangeArguments parsed = ParseArguments(arguments, {"aiken", "gift", "moodle-xml"});
    if (!parsed.valid || parsed.passwordFromStdin) {
        return UsageError(err, "import", kImportArguments);
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(parsed.source, error);
    std::ifstream file(parsed.source, std::ios::binary);
    if (error || !file) {
        err << "Не могу открыть файл " << parsed.source << '\n';
        return kExitFailure;
    }
    if (size > kMaxBankSize) {
        err << parsed.source << ": файл больше 64 МБ, это не банк вопросов\n";
        return kExitFailure;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    const std::string format =
        parsed.format.empty() ? GuessFormat(parsed.source, bytes) : parsed.format;
    const QuizReading reading = format == "moodle-xml" ? MoodleXmlFormat::Read(bytes)
                                : format == "gift"     ? GiftFormat::Read(bytes)
                                                       : AikenFormat::Read(bytes);
    PrintNotes(err, parsed.source, reading.notes, "предупреждение");
    PrintNotes(err, parsed.source, reading.faults, "ошибка");
    if (reading.error) {
        PrintNotes(err, parsed.source, {*reading.error}, "ошибка");
        return kExitFailure;
    }
    const fs::path result(parsed.result);
    const std::string title =
        reading.quiz.title.empty() ? fs::path(parsed.source).stem().string() : reading.quiz.title;
    const std::string picturesFolder = result.stem().string() + "-images";
    std::vector<QuizNote> notes;
    const std::string test = QuizMarkup::WriteTest(
        reading.quiz, title, result.stem().string() + "-journal.htm", picturesFolder, notes);
    PrintNotes(err, parsed.source, notes, "предупреждение");
    if (test.find("<question") == std::string::npos) {
        err << parsed.source << ": ошибка: в файле нет ни одного вопроса, который можно задать\n";
        return kExitFailure;
    }
    // A test that the program would refuse to open is not written at all.
    if (test.size() > TestSource::kMaxFileSize) {
        err << parsed.source << ": ошибка: тест вышел бы размером " << test.size() / (1024 * 1024)
            << " МБ, а программа открывает тесты до " << TestSource::kMaxFileSize / (1024 * 1024)
            << " МБ; разделите банк вопросов на части\n";
        return kExitFailure;
    }
    if (!WritePictures(reading.quiz, result.parent_path() / picturesFolder, err) ||
        !WriteResult(parsed.result, test, err)) {
        return kExitFailure;
    }
    out << "Записан тест " << parsed.result << " («" << title << "»)";
    if (!reading.quiz.pictures.empty()) {
        out << ", картинок: " << reading.quiz.pictures.size() << " в папке " << picturesFolder;
    }
    out << ".\n";
    if (!reading.faults.empty()) {
        out << "Вопросов с ошибками пропущено: " << reading.faults.size() << ".\n";
        return kExitLeftOut;
    }
    return kExitSuccess;
}

int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    const ExchangeArguments parsed = ParseArguments(arguments, {"gift", "moodle-xml"});
    if (!parsed.valid || parsed.format.empty()) return UsageError(err, "export", kExportArguments);
    TestSource source;
    if (!source.Open(parsed.source) && !source.IsLocked()) {
        PrintMessage(err, source.Status());
        return kExitFailure;
    }
    if (source.IsEncoded()) {
        // The questions of an encoded test carry its answers: only for its password, which
        // also opens a sealed test.
        PasswordInput input(parsed.passwordFromStdin);
        const std::optional<std::string> password = input.Ask("Введите пароль: ");
        if (!password) {
            PrintMessage(err, input.Problem());
            return kExitFailure;
        }
        switch (source.Unlock(*password)) {
            case TestSource::PasswordCheck::Accepted:
                break;
            case TestSource::PasswordCheck::Wrong:
                err << "Неверный пароль\n";
                return kExitFailure;
            case TestSource::PasswordCheck::Refused:
                PrintMessage(err, source.Status());
                return kExitFailure;
        }
    }
    const QuizReading reading =
        QuizMarkup::ReadTest(source, fs::path(parsed.source).parent_path().string());
    PrintNotes(err, parsed.source, reading.notes, "замечание");
    std::vector<QuizNote> notes;
    const std::string text = parsed.format == "gift" ? GiftFormat::Write(reading.quiz, notes)
                                                     : MoodleXmlFormat::Write(reading.quiz);
    PrintNotes(err, parsed.source, notes, "замечание");
    if (!WriteResult(parsed.result, text, err)) return kExitFailure;
    out << "Записано вопросов: " << CountQuestions(reading.quiz, false);
    if (const int shared = CountQuestions(reading.quiz, true); shared > 0) {
        out << ", общих текстов перед разделами: " << shared;
    }
    if (!reading.quiz.pictures.empty()) out << ", картинок: " << reading.quiz.pictures.size();
    out << ".\n";
    return kExitSuccess;
}

}  // namespace ardo
