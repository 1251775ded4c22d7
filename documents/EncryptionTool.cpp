#include "documents/EncryptionTool.h"

#include "documents/ReplaceFile.h"

namespace ardo {

bool EncryptionTool::OpenSource(const std::string& path) {
    m_action = Action::None;
    if (!m_source.Open(path) && !m_source.IsLocked()) return false;
    m_action = m_source.IsEncoded() ? Action::Decrypt : Action::Encrypt;
    return true;
}

std::string_view EncryptionTool::CaptionFor(Action action) {
    switch (action) {
        case Action::Encrypt:
            return kCaptionEncrypt;
        case Action::Decrypt:
            return kCaptionDecrypt;
        case Action::None:
            break;
    }
    return kCaptionNone;
}

std::string_view EncryptionTool::CheckNewPassword(std::string_view password,
                                                  std::string_view confirmation) {
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) {
        return kMessagePasswordLength;
    }
    if (password != confirmation) return kMessagePasswordsDiffer;
    return {};
}

std::string_view EncryptionTool::CheckPassword(std::string_view typed) {
    if (m_action != Action::Decrypt) return kMessageWrongPassword;
    switch (m_source.Unlock(typed)) {
        case TestSource::PasswordCheck::Accepted:
            return {};
        case TestSource::PasswordCheck::Wrong:
            return kMessageWrongPassword;
        case TestSource::PasswordCheck::Refused:
            break;
    }
    return m_source.Status();
}

EncryptionTool::Outcome EncryptionTool::WriteResult(const std::string& resultPath,
                                                    std::string_view password,
                                                    TestFileFormat form) {
    using Kind = Outcome::Kind;
    if (m_action == Action::None) return {Kind::Failed, kMessageSourceNotOpened};
    const bool encode = m_action == Action::Encrypt;
    const bool seal = encode && form == TestFileFormat::Sealed;
    const std::string_view refusal =
        encode ? CheckNewPassword(password, password) : CheckPassword(password);
    if (!refusal.empty()) return {Kind::Failed, refusal};

    const std::string key(password);
    const auto write = [&](std::ostream& out) {
        if (seal) {
            if (!m_source.SaveSealed(out, key)) out.setstate(std::ios::failbit);
        } else if (!encode && m_source.IsSealed()) {
            const std::string_view stored = m_source.StoredBytes();
            out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
        } else {
            m_source.Save(out, encode, key);
        }
    };
    if (!ReplaceFile(resultPath, write)) return {Kind::Failed, kMessageCannotOpenResult};
    if (!encode) return {Kind::Succeeded, kMessageDecrypted};
    return {Kind::Succeeded, seal ? kMessageSealed : kMessageEncrypted};
}

EncryptionTool::Outcome EncryptionTool::Run(const std::string& sourcePath,
                                            const std::string& resultPath, const Prompts& prompts,
                                            Action required, TestFileFormat form) {
    using Kind = Outcome::Kind;
    if (!OpenSource(sourcePath)) return {Kind::Failed, kMessageSourceNotOpened};
    if (required != Action::None && required != m_action) {
        return {Kind::Failed,
                m_action == Action::Decrypt ? kMessageAlreadyEncoded : kMessageNotEncoded};
    }

    if (m_action == Action::Decrypt) {
        const std::optional<std::string> typed = prompts.askPassword();
        if (!typed) return {Kind::Cancelled, {}};
        const std::string_view refusal = CheckPassword(*typed);
        if (!refusal.empty()) return {Kind::Failed, refusal};
        return WriteResult(resultPath, *typed);
    }

    const std::optional<NewPassword> chosen = prompts.askNewPassword();
    if (!chosen) return {Kind::Cancelled, {}};
    const std::string_view refusal = CheckNewPassword(chosen->password, chosen->confirmation);
    if (!refusal.empty()) return {Kind::Failed, refusal};
    return WriteResult(resultPath, chosen->password, form);
}

}  // namespace ardo
