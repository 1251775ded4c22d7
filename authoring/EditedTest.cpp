#include "authoring/EditedTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "documents/FileCipher.h"
#include "documents/ReplaceFile.h"
#include "platform/ErrorText.h"
#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPasswordBlockSize = TestSource::kPasswordBlockSize;

enum class ReadOutcome { Read, Missing, NotAFile, TooLarge, Failed };

// Reads a regular file whole; a FIFO or a device is not waited on.
ReadOutcome ReadWhole(const std::string& path, std::string& bytes, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    struct stat info {};
    ReadOutcome outcome = ReadOutcome::Read;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        outcome = ReadOutcome::NotAFile;
    } else if (static_cast<std::uintmax_t>(info.st_size) > TestSource::kMaxFileSize) {
        outcome = ReadOutcome::TooLarge;
    } else {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                outcome = ReadOutcome::Failed;
            }
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return outcome;
}

std::string ReadFailure(ReadOutcome outcome, int error) {
    switch (outcome) {
        case ReadOutcome::Missing:
            return "Файла нет. Проверьте имя и путь.";
        case ReadOutcome::NotAFile:
            return "Это не файл (папка или устройство).";
        case ReadOutcome::TooLarge:
            return "Файл больше " + std::to_string(TestSource::kMaxFileSize >> 20) +
                   " МБ: это не тест.";
        case ReadOutcome::Failed:
            return "Файл не читается: " + ErrorText(error) + ".";
        case ReadOutcome::Read:
            break;
    }
    return {};
}

// The text with its line breaks (CR LF, lone CR, LF) made LF, and for each character of the
// result (and its end) where it began in the text.
struct Normalised {
    std::string text;
    std::vector<std::size_t> origin;
};

Normalised NormaliseLineBreaks(std::string_view text) {
    Normalised result;
    result.text.reserve(text.size());
    result.origin.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        result.origin.push_back(i);
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result.text += '\n';
        } else {
            result.text += text[i];
        }
    }
    result.origin.push_back(text.size());
    return result;
}

// The break most lines of the text end with.
std::string DominantLineBreak(std::string_view text) {
    std::size_t crlf = 0;
    std::size_t lf = 0;
    std::size_t cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++crlf;
            ++i;
        } else if (text[i] == '\r') {
            ++cr;
        } else if (text[i] == '\n') {
            ++lf;
        }
    }
    if (crlf >= lf && crlf >= cr && crlf > 0) return "\r\n";
    if (cr > lf) return "\r";
    return "\n";
}

// UTF-8 to the file's Windows-1251: characters it lacks become numeric references, and
// U+0098, which stands for the one byte without a character, becomes that byte again.
std::string ToCp1251(std::string_view utf8) {
    return ConvertUtf8ToCp1251(utf8).text;
}

std::string ErrorOfSave(const std::string& path) {
    return "Не удалось записать файл " + path + ": " + ErrorText(errno) + ".";
}

// Keeps the file at path as path.bak: a second name for the very file (its bytes, owner and
// permissions), put in place by a rename; where the file system has no hard links, a copy
// with the file's permissions.
bool KeepBackup(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;  // nothing to keep
    const std::string backup = path + std::string(EditedTest::kBackupSuffix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary =
            backup + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(std::rand());
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (::rename(temporary.c_str(), backup.c_str()) == 0) return true;
            ::unlink(temporary.c_str());
            break;
        }
        if (errno != EEXIST) break;
    }
    std::string bytes;
    int readError = 0;
    if (ReadWhole(path, bytes, readError) != ReadOutcome::Read) {
        error = "Не удалось сохранить прежний файл в " + backup + ".";
        return false;
    }
    const bool copied = ReplaceFile(backup, [&bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    if (!copied || ::chmod(backup.c_str(), info.st_mode & 07777) != 0) {
        error = "Не удалось сохранить прежний файл в " + backup + ".";
        return false;
    }
    return true;
}

}  // namespace

EditedTest::~EditedTest() {
    Forget();
}

void EditedTest::Forget() {
    std::fill(m_passwordBlock.begin(), m_passwordBlock.end(), '\0');
    SealedFile::Wipe(m_sealedKey);
}

EditedTest::DiskState EditedTest::StateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true,
            {info.st_dev, info.st_ino},
            static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

EditedTest::Opened EditedTest::Open(const std::string& path, const PasswordPrompt& askPassword) {
    Opened opened;
    std::string bytes;
    int error = 0;
    const ReadOutcome outcome = ReadWhole(path, bytes, error);
    if (outcome != ReadOutcome::Read) {
        opened.error = ReadFailure(outcome, error);
        return opened;
    }
    EditedTest test;
    test.m_path = path;
    test.m_disk = StateOf(path);
    const std::string wrongPassword = "Пароль неверен: тест не открыт.";
    const std::string noPassword = "Тест защищён паролем: без пароля его не открыть.";

    if (std::string_view(bytes).starts_with(kEncodedMagic) && bytes.size() < kMinEncodedFileSize) {
        opened.error = "Файл зашифрованного теста обрезан: его не прочитать.";
        return opened;
    }
    switch (TestSource::DetectFormat(bytes)) {
        case TestFileFormat::Encoded: {
            FileCipher cipher(TestSource::FileKey());
            std::string block(kPasswordBlockSize, '\0');
            std::string body(bytes.size() - kEncodedMagic.size() - kPasswordBlockSize, '\0');
            cipher.Decipher(bytes.data() + kEncodedMagic.size(), block.data(), block.size());
            cipher.Decipher(bytes.data() + kEncodedMagic.size() + block.size(), body.data(),
                            body.size());
            const std::optional<std::string> password = askPassword ? askPassword() : std::nullopt;
            if (!password) {
                opened.error = noPassword;
                return opened;
            }
            if (*password != std::string_view(block.c_str())) {
                opened.error = wrongPassword;
                return opened;
            }
            test.m_form = StoredForm::Encoded;
            test.m_passwordBlock = std::move(block);
            test.TakeMarkup(body);
            break;
        }
        case TestFileFormat::Sealed: {
            const std::optional<SealedFile::Header> header = SealedFile::ReadHeader(bytes);
            if (!header) {
                opened.error = "Файл надёжно зашифрованного теста повреждён: его не прочитать.";
                return opened;
            }
            const std::optional<std::string> password = askPassword ? askPassword() : std::nullopt;
            if (!password) {
                opened.error = noPassword;
                return opened;
            }
            std::optional<SealedFile::Key> key = SealedFile::DeriveKey(*header, *password);
            if (!key) {
                opened.error = "Не хватает памяти, чтобы проверить пароль.";
                return opened;
            }
            if (!SealedFile::KeyFits(*header, *key)) {
                SealedFile::Wipe(*key);
                opened.error = wrongPassword;
                return opened;
            }
            const std::optional<std::string> stored = SealedFile::Unseal(bytes, *header, *key);
            if (!stored) {
                SealedFile::Wipe(*key);
                opened.error = "Файл теста изменён или повреждён: он не открыт.";
                return opened;
            }
            test.m_form = StoredForm::Sealed;
            test.m_sealedHeader = header;
            test.m_sealedKey = *key;
            SealedFile::Wipe(*key);
            test.TakeMarkup(*stored);
            break;
        }
        case TestFileFormat::Legacy: {
            TestSource source;
            if (!source.Open(path)) {
                opened.error =
                    "Файл версии 1.0 не прочитан: " + Cp1251ToUtf8(source.Status()) + ".";
                return opened;
            }
            test.m_form = StoredForm::Legacy;
            test.TakeMarkup(source.StoredBytes());
            break;
        }
        case TestFileFormat::Plain:
        case TestFileFormat::Unknown:
            // A file not yet recognised as a test (no ANSWER yet) is edited as markup too.
            test.m_form = StoredForm::Plain;
            test.TakeMarkup(bytes);
            break;
    }
    opened.test = std::move(test);
    return opened;
}

EditedTest EditedTest::Create(const std::string& path, std::string_view utf8Text) {
    EditedTest test;
    test.m_path = path;
    test.m_form = StoredForm::Plain;
    test.m_encoding = TextEncoding::Windows1251;
    const Normalised normalised = NormaliseLineBreaks(utf8Text);
    test.m_text = normalised.text;
    test.m_original = normalised.text;
    test.m_lineBreak = "\n";
    test.m_disk = StateOf(path);
    return test;
}

void EditedTest::TakeMarkup(std::string_view markup) {
    if (markup.starts_with(kUtf8ByteOrderMark) && IsUtf8Text(markup)) {
        m_encoding = TextEncoding::Utf8WithByteOrderMark;
        m_original = std::string(WithoutByteOrderMark(markup));
    } else if (IsUtf8Text(markup)) {
        m_encoding = TextEncoding::Utf8;
        m_original = std::string(markup);
    } else {
        m_encoding = TextEncoding::Windows1251;
        m_original = Cp1251ToUtf8(markup);
    }
    m_text = NormaliseLineBreaks(m_original).text;
    m_lineBreak = DominantLineBreak(m_original);
}

std::string EditedTest::StoredMarkup(std::string_view utf8Text) const {
    // The stretch before the first change and after the last comes from the text as read,
    // line breaks and all; the stretch between takes the file's usual line break.
    const Normalised original = NormaliseLineBreaks(m_original);
    const std::string_view was = original.text;
    const std::size_t common = std::min(was.size(), utf8Text.size());
    std::size_t prefix = 0;
    while (prefix < common && was[prefix] == utf8Text[prefix]) ++prefix;
    // Whole UTF-8 characters only, so that the middle converts as characters.
    while (prefix > 0 && (static_cast<unsigned char>(was[prefix]) & 0xC0) == 0x80) --prefix;
    std::size_t suffix = 0;
    while (suffix < common - prefix &&
           was[was.size() - 1 - suffix] == utf8Text[utf8Text.size() - 1 - suffix]) {
        ++suffix;
    }
    while (suffix > 0 && (static_cast<unsigned char>(was[was.size() - suffix]) & 0xC0) == 0x80) {
        --suffix;
    }
    std::string utf8(std::string_view(m_original).substr(0, original.origin[prefix]));
    for (char c : utf8Text.substr(prefix, utf8Text.size() - prefix - suffix)) {
        if (c == '\n') {
            utf8 += m_lineBreak;
        } else {
            utf8 += c;
        }
    }
    utf8 += std::string_view(m_original).substr(original.origin[was.size() - suffix]);

    switch (m_encoding) {
        case TextEncoding::Windows1251:
            return ToCp1251(utf8);
        case TextEncoding::Utf8WithByteOrderMark:
            return std::string(kUtf8ByteOrderMark) + utf8;
        case TextEncoding::Utf8:
            break;
    }
    return utf8;
}

std::string EditedTest::ProtectedFile(const std::string& markup) const {
    if (m_form == StoredForm::Encoded) {
        std::string file(kEncodedMagic.size() + m_passwordBlock.size() + markup.size(), '\0');
        std::copy(kEncodedMagic.begin(), kEncodedMagic.end(), file.begin());
        FileCipher cipher(TestSource::FileKey());
        char* out = file.data() + kEncodedMagic.size();
        cipher.Encipher(m_passwordBlock.data(), out, m_passwordBlock.size());
        cipher.Encipher(markup.data(), out + m_passwordBlock.size(), markup.size());
        return file;
    }
    if (m_form == StoredForm::Sealed && m_sealedHeader) {
        // The title the catalogue shows without the password, as the program reads it.
        TestSource source;
        source.LoadMarkup(markup);
        return SealedFile::SealWithKey(markup, source.TestTitle(), *m_sealedHeader, m_sealedKey);
    }
    return markup;
}

bool EditedTest::Save(std::string_view utf8Text, std::string& error) {
    return SaveAs(m_path, utf8Text, error);
}

bool EditedTest::SaveAs(const std::string& path, std::string_view utf8Text, std::string& error) {
    const std::string markup = StoredMarkup(utf8Text);
    const std::string file = ProtectedFile(markup);
    if (!KeepBackup(path, error)) return false;
    errno = 0;
    const bool written = ReplaceFile(path, [&file](std::ostream& out) {
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    });
    if (!written) {
        error = ErrorOfSave(path);
        return false;
    }
    m_path = path;
    // What is on disk now is what the next save starts from.
    if (m_form == StoredForm::Legacy) m_form = StoredForm::Plain;
    const std::string_view withoutMark = m_encoding == TextEncoding::Utf8WithByteOrderMark
                                             ? WithoutByteOrderMark(markup)
                                             : std::string_view(markup);
    m_original =
        m_encoding == TextEncoding::Windows1251 ? Cp1251ToUtf8(markup) : std::string(withoutMark);
    m_text = NormaliseLineBreaks(m_original).text;
    m_disk = StateOf(path);
    return true;
}

bool EditedTest::ChangedOnDisk() const {
    return !(StateOf(m_path) == m_disk);
}

}  // namespace ardo
