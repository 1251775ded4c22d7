#include "documents/EncryptionTool.h"

#include "documents/ReplaceFile.h"

namespace ardo {

bool EncryptionTool::OpenSource(const std::string& path) {
    m_action = Action::None;
    if (!m_source.Open(path)) return false;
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

std::string_view EncryptionTool::CheckPassword(std::string_view typed) const {
    if (m_action != Action::Decrypt || typed != m_source.StoredPassword()) {
        return kMessageWrongPassword;
    }
    return {};
}

EncryptionTool::Outcome EncryptionTool::WriteResult(const std::string& resultPath,
                                                    std::string_view password) const {
    using Kind = Outcome::Kind;
    if (m_action == Action::None) return {Kind::Failed, kMessageSourceNotOpened};
    const bool encode = m_action == Action::Encrypt;
    const std::string_view refusal =
        encode ? CheckNewPassword(password, password) : CheckPassword(password);
    if (!refusal.empty()) return {Kind::Failed, refusal};

    const std::string key(password);
    const bool written =
        ReplaceFile(resultPath, [&](std::ostream& out) { m_source.Save(out, encode, key); });
    if (!written) return {Kind::Failed, kMessageCannotOpenResult};
    return {Kind::Succeeded, encode ? kMessageEncrypted : kMessageDecrypted};
}

EncryptionTool::Outcome EncryptionTool::Run(const std::string& sourcePath,
                                            const std::string& resultPath, const Prompts& prompts,
                                            Action required) {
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
    return WriteResult(resultPath, chosen->password);
}

}  // namespace ardo
