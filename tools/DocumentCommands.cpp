#include "tools/DocumentCommands.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "documents/EncryptionTool.h"
#include "documents/ReplaceFile.h"
#include "documents/TestSource.h"
#include "text/Cp1251.h"
#include "text/Utf8Text.h"
#include "tools/PasswordInput.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace {

constexpr std::string_view kPasswordStdinOption = "--password-stdin";
constexpr std::string_view kStrongOption = "--strong";
constexpr std::string_view kEncryptArguments = "[--strong] [--password-stdin] SOURCE RESULT";
constexpr std::string_view kDecryptArguments = "[--password-stdin] SOURCE RESULT";
constexpr std::string_view kMessageConvertEncoded =
    "Файл зашифрован; разметку из него даёт ardo-tool decrypt."_cp1251;

struct CryptArguments {
    bool valid = false;
    bool passwordFromStdin = false;
    bool strong = false;
    std::string source;
    std::string result;
};

// --strong only where encrypting: decrypting tells the form from the file.
CryptArguments ParseCryptArguments(const std::vector<std::string>& arguments, bool encrypting) {
    CryptArguments parsed;
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        if (argument == kPasswordStdinOption) {
            parsed.passwordFromStdin = true;
        } else if (encrypting && argument == kStrongOption) {
            parsed.strong = true;
        } else if (argument.starts_with("--")) {
            return parsed;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) return parsed;
    parsed.source = paths[0];
    parsed.result = paths[1];
    parsed.valid = true;
    return parsed;
}

int RunCrypt(std::string_view command, const std::vector<std::string>& arguments, std::ostream& err,
             EncryptionTool::Action action) {
    const bool encrypting = action == EncryptionTool::Action::Encrypt;
    const CryptArguments parsed = ParseCryptArguments(arguments, encrypting);
    if (!parsed.valid) {
        return UsageError(err, command, encrypting ? kEncryptArguments : kDecryptArguments);
    }

    PasswordInput input(parsed.passwordFromStdin);
    EncryptionTool::Prompts prompts;
    prompts.askPassword = [&input] { return input.Ask("Введите пароль: "); };
    prompts.askNewPassword = [&input]() -> std::optional<EncryptionTool::NewPassword> {
        std::optional<std::string> password = input.Ask("Введите пароль: ");
        if (!password) return std::nullopt;
        // A password piped in is taken as typed; on a terminal it is typed twice.
        if (input.FromStdin()) return EncryptionTool::NewPassword{*password, *password};
        std::optional<std::string> confirmation = input.Ask("Подтвердите пароль: ");
        if (!confirmation) return std::nullopt;
        return EncryptionTool::NewPassword{*password, *confirmation};
    };

    // The filler of the password block comes from rand(); without a seed every run would
    // write the same filler.
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()));

    EncryptionTool tool;
    const EncryptionTool::Outcome outcome =
        tool.Run(parsed.source, parsed.result, prompts, action,
                 parsed.strong ? TestFileFormat::Sealed : TestFileFormat::Encoded);
    if (outcome.kind == EncryptionTool::Outcome::Kind::Cancelled) {
        PrintMessage(err, input.Problem());
        return kExitFailure;
    }
    PrintMessage(err, outcome.message);
    return outcome.Succeeded() ? kExitSuccess : kExitFailure;
}

}  // namespace

int RunTitleCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    if (arguments.size() != 1) return UsageError(err, "title", "FILE");
    TestSource source;
    // A sealed test shows its title without its password.
    if (!source.Open(arguments[0]) && !source.IsLocked()) {
        PrintMessage(err, source.Status());
        return kExitFailure;
    }
    out << Cp1251ToDisplayUtf8(source.TestTitle()) << '\n';
    return kExitSuccess;
}

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& /*out*/,
                      std::ostream& err) {
    if (arguments.size() != 2) return UsageError(err, "convert", "SOURCE RESULT");
    TestSource source;
    if (!source.Open(arguments[0]) && !source.IsLocked()) {
        PrintMessage(err, source.Status());
        return kExitFailure;
    }
    // The markup of an encoded test is handed over only against its password.
    if (source.IsEncoded()) {
        PrintMessage(err, kMessageConvertEncoded);
        return kExitFailure;
    }
    const bool written =
        ReplaceFile(arguments[1], [&source](std::ostream& file) { source.Save(file, false, {}); });
    if (!written) {
        PrintMessage(err, EncryptionTool::kMessageCannotOpenResult);
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunEncryptCommand(const std::vector<std::string>& arguments, std::ostream& /*out*/,
                      std::ostream& err) {
    return RunCrypt("encrypt", arguments, err, EncryptionTool::Action::Encrypt);
}

int RunDecryptCommand(const std::vector<std::string>& arguments, std::ostream& /*out*/,
                      std::ostream& err) {
    return RunCrypt("decrypt", arguments, err, EncryptionTool::Action::Decrypt);
}

}  // namespace ardo
