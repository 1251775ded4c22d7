#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/TestSource.h"
#include "text/Cp1251.h"

namespace ardo {

// The encryption tool without its windows: turns a plain test (or a version 1.0 data file,
// converted on the way) into an encoded or a sealed one under a new password, and an
// encoded or sealed one back into plain markup after checking its password. The dialog and
// `ardo-tool encrypt/decrypt` both drive it, either step by step or through Run, which keeps
// the checks and their order.
//
// The encoded form only hides a test from a glance; the sealed form (documents/SealedFile.h)
// protects it, and its password is then needed to start the test as well.
//
// Every text here is Windows-1251, as the rest of the core.
class EncryptionTool {
public:
    enum class Action { None, Encrypt, Decrypt };

    static constexpr std::string_view kMessageSourceNotOpened =
        "Не удается открыть входной файл,\nлибо входной файл не опознан как тест."_cp1251;
    static constexpr std::string_view kMessageWrongPassword = "Неверно введен пароль"_cp1251;
    static constexpr std::string_view kMessageCannotOpenResult =
        "Не могу открыть выходной файл"_cp1251;
    static constexpr std::string_view kMessageDecrypted = "Файл расшифрован."_cp1251;
    static constexpr std::string_view kMessageEncrypted = "Файл зашифрован."_cp1251;
    static constexpr std::string_view kMessageSealed =
        "Файл зашифрован надёжно: пароль нужен и для запуска теста."_cp1251;
    static constexpr std::string_view kMessagePasswordLength =
        "Пароль должен быть от 3 до 19 символов"_cp1251;
    static constexpr std::string_view kMessagePasswordsDiffer =
        "Значения в полях не совпадают!!!\nПовторите ввод пароля."_cp1251;
    // Given by Run when the caller asked for one action and the source calls for the other.
    static constexpr std::string_view kMessageAlreadyEncoded = "Файл уже зашифрован."_cp1251;
    static constexpr std::string_view kMessageNotEncoded = "Файл не зашифрован."_cp1251;

    // Captions of the action button.
    static constexpr std::string_view kCaptionEncrypt = "Зашифровать"_cp1251;
    static constexpr std::string_view kCaptionDecrypt = "Расшифровать"_cp1251;
    static constexpr std::string_view kCaptionNone = "Зашифровать/Расшифровать"_cp1251;

    static constexpr std::size_t kMinPasswordLength = 3;
    static constexpr std::size_t kMaxPasswordLength = 19;

    // Step 1: reads the source whole (a sealed one waits for its password). False when it
    // does not open or is of no known form (show kMessageSourceNotOpened); SourceAction() is
    // then None.
    bool OpenSource(const std::string& path);
    // Encrypt for a plain or legacy source, Decrypt for an encoded or sealed one, None when
    // no source is open. The action button is enabled only for Encrypt and Decrypt.
    Action SourceAction() const { return m_action; }
    static std::string_view CaptionFor(Action action);
    std::string_view ActionCaption() const { return CaptionFor(m_action); }
    const TestSource& Source() const { return m_source; }

    // Step 2 for encrypting: a new password and its confirmation. An empty view when they
    // are accepted, else the message to show (after which both fields are emptied).
    static std::string_view CheckNewPassword(std::string_view password,
                                             std::string_view confirmation);
    // Step 2 for decrypting: an empty view when the typed password is the test's (for an
    // encoded test, the stored one byte for byte, case included; a sealed test is opened
    // with it), kMessageWrongPassword when it is not, and the reason when a sealed file is
    // refused for being changed or damaged.
    std::string_view CheckPassword(std::string_view typed);

    struct Outcome {
        enum class Kind { Succeeded, Failed, Cancelled };
        Kind kind = Kind::Failed;
        std::string_view message;  // empty only when cancelled
        bool Succeeded() const { return kind == Kind::Succeeded; }
    };

    // Step 3: writes the result, under the password in the given form (Encoded or Sealed)
    // for Encrypt, plain markup for Decrypt, and reports kMessageEncrypted, kMessageSealed
    // or kMessageDecrypted. A sealed test decrypts to the very bytes that were sealed. The
    // password is checked again first, so nothing is written without it. The result
    // replaces its file only once it has been written whole (through a temporary file
    // beside it), so a failing write loses neither the old result nor, when source and
    // result are the same file, the source.
    Outcome WriteResult(const std::string& resultPath, std::string_view password,
                        TestFileFormat form = TestFileFormat::Encoded);

    // The questions the tool asks between the steps. Each returns nothing when the user
    // cancels.
    struct NewPassword {
        std::string password;
        std::string confirmation;
    };
    struct Prompts {
        std::function<std::optional<std::string>()> askPassword;
        std::function<std::optional<NewPassword>()> askNewPassword;
    };

    // The whole action: open the source, ask for the password it needs, check it, write the
    // result (encrypting into the given form). With `required` other than None, a source
    // that calls for the other action is refused (kMessageAlreadyEncoded, kMessageNotEncoded)
    // before any password is asked.
    Outcome Run(const std::string& sourcePath, const std::string& resultPath,
                const Prompts& prompts, Action required = Action::None,
                TestFileFormat form = TestFileFormat::Encoded);

private:
    TestSource m_source;
    Action m_action = Action::None;
};

}  // namespace ardo
