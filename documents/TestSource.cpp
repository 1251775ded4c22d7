#include "documents/TestSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "documents/Ascii.h"
#include "documents/FileCipher.h"
#include "documents/LegacyConverter.h"
#include "documents/TestKeyring.h"
#include "text/Cp1251.h"
#include "text/Cp866.h"

namespace ardo {

namespace {

constexpr std::string_view kStatusNotOpened = "Файл не был открыт"_cp1251;
constexpr std::string_view kStatusCannotOpen = "Не могу открыть файл"_cp1251;
constexpr std::string_view kStatusUnknownFormat = "Неизвестный формат файла"_cp1251;
constexpr std::string_view kStatusOpened = "Файл открыт"_cp1251;
constexpr std::string_view kStatusClosed = "Файл был закрыт"_cp1251;
constexpr std::string_view kStatusLocked =
    "Тест зашифрован надёжно: чтобы открыть его, нужен пароль учителя"_cp1251;
constexpr std::string_view kStatusSealedDamaged =
    "Файл теста изменён или повреждён: программа его не откроет"_cp1251;
constexpr std::string_view kStatusWrongPassword = "Неверно введен пароль"_cp1251;
constexpr std::string_view kStatusNoMemory =
    "Не хватает памяти, чтобы проверить пароль теста"_cp1251;

constexpr std::string_view kNoTitle = "Имя теста не обнаружено"_cp1251;

// The key of encoded test files. Every file written by any version carries it, so it can
// never change; ARDO_FILE_KEY may replace it for a site that keeps its own files.
constexpr std::string_view kBuiltInFileKey =
    "Sfejadfgyx wngywj gmuyw pom gswdpqoble wmsvql с тестами."_cp1251;
static_assert(kBuiltInFileKey.size() == 56);

constexpr std::uintmax_t kMaxTestFileSize = TestSource::kMaxFileSize;

// Detection limits: the legacy count looks at the lines up to the 99th line-break
// character, the markup check at the first 5,119 bytes.
constexpr int kLegacyLineBreakLimit = 99;
constexpr int kLegacyMinControlLines = 20;
constexpr std::size_t kMarkupProbeSize = 5119;
constexpr std::size_t kQuickCountLimit = 64 * 1024;

// The tag table; the index is what TagKind returns.
constexpr std::array<std::string_view, 18> kTagNames = {
    "HTML", "/HTML", "HEAD",   "/HEAD",    "TITLE",     "/TITLE",   "MARK",   "/MARK", "RES",
    "BODY", "/BODY", "INSERT", "DIVISION", "/DIVISION", "QUESTION", "ANSWER", "LOG",   "!--",
};
static_assert(kTagNames[kTagComment] == "!--");

std::size_t ReadBlock(std::istream& file, char* buffer, std::size_t size) {
    file.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file.gcount());
}

void Rewind(std::istream& file) {
    file.clear();
    file.seekg(0, std::ios::beg);
}

enum class ReadResult { Read, CannotOpen, TooLarge };

int CountLineBreaks(std::string_view bytes) {
    return static_cast<int>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }));
}

// Reads a regular file whole, or its first limit bytes, with room for the line break that
// loading adds; fileSize is the whole file's. Only a regular file is read: a directory
// cannot be, and reading a FIFO or a device could block for ever, so the file is opened
// without waiting and looked at before any read.
ReadResult ReadFileStart(int folder, const char* path, std::uintmax_t limit, std::string& bytes,
                         std::uintmax_t& fileSize, FileIdentity& identity) {
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ReadResult::CannotOpen;
    ReadResult result = ReadResult::Read;
    struct stat info {};
    if (::fstat(fd, &info) == 0) identity = {info.st_dev, info.st_ino};
    fileSize = static_cast<std::uintmax_t>(info.st_size);
    if (!S_ISREG(info.st_mode)) {
        result = ReadResult::CannotOpen;
    } else if (fileSize > kMaxTestFileSize) {
        result = ReadResult::TooLarge;
    } else {
        // A head reaches at least as far as telling the form looks: 5,119 bytes and, unless
        // the file is encoded, the 99th line break.
        std::size_t size = static_cast<std::size_t>(std::min(fileSize, limit));
        size = std::max(size, std::min<std::size_t>(fileSize, kMarkupProbeSize));
        bytes.reserve(size + 2);
        std::size_t got = 0;
        int lineBreaks = 0;
        for (;;) {
            bytes.resize(size);
            const std::size_t counted = got;
            while (got < size) {
                const ssize_t n = ::read(fd, bytes.data() + got, size - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            // A file read whole, most tests, needs no count of its line breaks.
            if (got < size || got >= fileSize) break;
            lineBreaks += CountLineBreaks(std::string_view(bytes).substr(counted, got - counted));
            const bool encoded = std::string_view(bytes).starts_with(kEncodedMagic);
            if (lineBreaks >= kLegacyLineBreakLimit || encoded) break;
            size = static_cast<std::size_t>(std::min<std::uintmax_t>(fileSize, got + 65536));
        }
        bytes.resize(got);
    }
    ::close(fd);
    return result;
}

// A text cut off at a byte count may end inside a UTF-8 character: the bytes of a
// character left incomplete go, so that the rest is still told to be UTF-8.
void DropCutCharacter(std::string& bytes) {
    std::size_t start = bytes.size();
    for (int back = 0; back < 4 && start > 0; ++back) {
        const auto c = static_cast<unsigned char>(bytes[start - 1]);
        if (c < 0x80) return;  // ASCII ends the text: nothing was cut
        --start;
        if (c >= 0xC0) {  // the lead byte: it says how long its character is
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (bytes.size() - start < length) bytes.resize(start);
            return;
        }
    }
}

std::uintmax_t StreamSize(std::istream& file) {
    file.clear();
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    return end < 0 ? 0 : static_cast<std::uintmax_t>(end);
}

// Counts the lines that begin with ")" up to the 99th CR or LF (each counts on its own).
int CountControlLines(std::string_view bytes) {
    int lines = 0;
    int lineBreaks = 0;
    bool atLineStart = true;
    for (std::size_t i = 0; i < bytes.size() && lineBreaks < kLegacyLineBreakLimit; ++i) {
        const char c = bytes[i];
        if (c == ')' && atLineStart) ++lines;
        atLineStart = c == '\r' || c == '\n';
        if (atLineStart) ++lineBreaks;
    }
    return lines;
}

// False when the bytes cannot hold enough control lines: a markup test has few ")" at all,
// and counting them runs much faster than walking the lines. Beyond kQuickCountLimit bytes
// the lines are walked anyway, so as not to count through a whole large file.
bool MayBeLegacy(std::string_view bytes) {
    if (bytes.size() > kQuickCountLimit) return true;
    return std::count(bytes.begin(), bytes.end(), ')') >= kLegacyMinControlLines;
}

// True when the first 5,119 bytes hold "<ANSWER" or "<INSERT", in any ASCII letter case.
bool HasMarkupTags(std::string_view bytes) {
    const std::string_view probe = bytes.substr(0, kMarkupProbeSize);
    const auto matchesAt = [probe](std::size_t i, std::string_view word) {
        if (probe.size() - i < word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (AsciiUpper(static_cast<unsigned char>(probe[i + k])) != word[k]) return false;
        }
        return true;
    };
    for (std::size_t i = probe.find('<'); i != std::string_view::npos; i = probe.find('<', i + 1)) {
        if (matchesAt(i, "<ANSWER") || matchesAt(i, "<INSERT")) return true;
    }
    return false;
}

// Detection on the first bytes of a file of fileSize bytes; prefix holds at least what the
// three checks look at.
TestFileFormat DetectFormatOf(std::string_view prefix, std::uintmax_t fileSize) {
    if (SealedFile::HasMagic(prefix)) return TestFileFormat::Sealed;
    if (prefix.starts_with(kEncodedMagic)) {
        return fileSize >= kMinEncodedFileSize ? TestFileFormat::Encoded : TestFileFormat::Unknown;
    }
    if (MayBeLegacy(prefix) && CountControlLines(prefix) >= kLegacyMinControlLines) {
        return TestFileFormat::Legacy;
    }
    if (HasMarkupTags(prefix)) return TestFileFormat::Plain;
    return TestFileFormat::Unknown;
}

bool StartsWithNoCase(std::string_view text, std::size_t i, std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (AsciiUpper(static_cast<unsigned char>(text[i + k])) !=
            AsciiUpper(static_cast<unsigned char>(word[k]))) {
            return false;
        }
    }
    return true;
}

// Whether no byte is above 127: such a text reads the same in UTF-8 as in Windows-1251, and
// is held without looking for UTF-8 in it. Eight bytes at a time, stopping at the first
// high one.
bool IsAscii(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & kHighBits) != 0) return false;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

// In every <meta> tag, a charset of "utf-8" or "utf8" becomes "windows-1251": the converted
// page is Windows-1251 and must say so. The shifts after each change move with it.
void RenameUtf8Charset(std::string& text, std::vector<TextShift>& shifts) {
    constexpr std::string_view kCp1251Name = "windows-1251";
    for (std::size_t tag = text.find('<'); tag != std::string::npos;
         tag = text.find('<', tag + 1)) {
        if (!StartsWithNoCase(text, tag, "<meta")) continue;
        const std::size_t end = text.find('>', tag);
        if (end == std::string::npos) return;
        for (std::size_t i = tag; i + 8 < end; ++i) {
            if (!StartsWithNoCase(text, i, "charset=")) continue;
            std::size_t value = i + 8;
            if (text[value] == '"' || text[value] == '\'') ++value;
            std::size_t length = 0;
            if (StartsWithNoCase(text, value, "utf-8"))
                length = 5;
            else if (StartsWithNoCase(text, value, "utf8"))
                length = 4;
            const char after = value + length < text.size() ? text[value + length] : '\0';
            if (length == 0 || IsAsciiLetter(static_cast<unsigned char>(after)) ||
                IsAsciiDigit(static_cast<unsigned char>(after)) || after == '-') {
                continue;
            }
            text.replace(value, length, kCp1251Name);
            const int grown = static_cast<int>(kCp1251Name.size() - length);
            auto next = shifts.begin();
            while (next != shifts.end() && next->position < static_cast<int>(value)) ++next;
            for (auto later = next; later != shifts.end(); ++later) later->position += grown;
            shifts.insert(next, {static_cast<int>(value), static_cast<int>(kCp1251Name.size()),
                                 static_cast<int>(length)});
            break;
        }
    }
}

}  // namespace

TestSource::TestSource() : m_status(kStatusNotOpened.data()) {}

TestSource::~TestSource() {
    Close();
}

std::string_view TestSource::FileKey() {
    static const std::string key = [] {
        const char* custom = std::getenv("ARDO_FILE_KEY");
        return std::string(custom != nullptr && *custom != '\0' ? std::string_view(custom)
                                                                : kBuiltInFileKey);
    }();
    return key;
}

bool TestSource::Open(const std::string& path, int mode) {
    (void)mode;  // every caller reads; the file is never written through a TestSource
    return OpenUpTo(AT_FDCWD, path.c_str(), kMaxTestFileSize);
}

bool TestSource::OpenHead(const std::string& path, std::size_t headSize) {
    return OpenUpTo(AT_FDCWD, path.c_str(), headSize);
}

bool TestSource::OpenHead(int folder, const char* name, std::size_t headSize) {
    return OpenUpTo(folder, name, headSize);
}

bool TestSource::OpenUpTo(int folder, const char* path, std::uintmax_t limit) {
    if (HasText()) Close();
    m_encoded = 0;
    ForgetSealed();

    // Tests are small: read the file whole (or its head) and tell its form from the bytes.
    std::string bytes;
    std::uintmax_t fileSize = 0;
    m_openedFile = {};
    switch (ReadFileStart(folder, path, limit, bytes, fileSize, m_openedFile)) {
        case ReadResult::CannotOpen:
            m_status = kStatusCannotOpen.data();
            return false;
        case ReadResult::TooLarge:
            m_status = kStatusUnknownFormat.data();
            return false;
        case ReadResult::Read:
            break;
    }
    const TestFileFormat format = DetectFormatOf(bytes, fileSize);
    const bool oversizedLegacy = format == TestFileFormat::Legacy && fileSize > kMaxLegacyFileSize;
    if (format == TestFileFormat::Unknown || oversizedLegacy) {
        m_status = kStatusUnknownFormat.data();
        return false;
    }
    // A version 1.0 data file is converted as a whole; it is small. A sealed file is
    // authenticated as a whole.
    const bool whole = format == TestFileFormat::Legacy || format == TestFileFormat::Sealed;
    if (whole && bytes.size() < fileSize) return OpenUpTo(folder, path, kMaxTestFileSize);
    if (format == TestFileFormat::Sealed) return OpenSealed(std::move(bytes));
    const bool cut = bytes.size() < fileSize;

    switch (format) {
        case TestFileFormat::Plain:
            if (cut) DropCutCharacter(bytes);
            ReadPlain(std::move(bytes));
            break;
        case TestFileFormat::Encoded:
            ReadEncoded(bytes, cut);
            m_encoded = 1;
            break;
        case TestFileFormat::Legacy:
            ReadLegacy(std::move(bytes));
            break;
        case TestFileFormat::Sealed:
        case TestFileFormat::Unknown:
            break;
    }
    m_status = kStatusOpened.data();
    return true;
}

void TestSource::Close() {
    m_text.clear();
    m_text.shrink_to_fit();
    m_storedText.clear();
    m_storedText.shrink_to_fit();
    m_shifts.clear();
    m_referenceCount = 0;
    m_lastIndex = 0;
    m_encoded = 0;
    m_passwordBlock.fill('\0');
    ForgetSealed();
    m_status = kStatusClosed.data();
    ForgetScans();
}

void TestSource::LoadMarkup(std::string_view markup) {
    Close();
    ReadPlain(std::string(markup));
    m_status = kStatusOpened.data();
}

void TestSource::LoadBytes(std::string_view bytes) {
    Close();
    HoldText(std::string(bytes));
    m_status = kStatusOpened.data();
}

std::string_view TestSource::Text() const {
    return m_text;
}

std::string TestSource::StoredPassword() const {
    std::size_t length = 0;
    while (length < m_passwordBlock.size() && m_passwordBlock[length] != '\0') ++length;
    return std::string(m_passwordBlock.data(), length);
}

TestFileFormat TestSource::DetectFormat(std::istream& file) {
    // Read in blocks only as far as the checks look: the 99th line break and 5,119 bytes.
    const std::uintmax_t size = StreamSize(file);
    Rewind(file);
    std::string prefix;
    char block[4096];
    int lineBreaks = 0;
    while (prefix.size() < kMarkupProbeSize || lineBreaks < kLegacyLineBreakLimit) {
        const std::size_t got = ReadBlock(file, block, sizeof block);
        if (got == 0) break;
        prefix.append(block, got);
        for (std::size_t i = 0; i < got; ++i) lineBreaks += block[i] == '\r' || block[i] == '\n';
    }
    Rewind(file);
    return DetectFormatOf(prefix, size);
}

TestFileFormat TestSource::DetectFormat(std::string_view bytes) {
    return DetectFormatOf(bytes, bytes.size());
}

void TestSource::HoldText(std::string text) {
    text += "\r\n";
    m_text = std::move(text);
    m_lastIndex = static_cast<std::int32_t>(m_text.size()) - 1;
    ForgetScans();
}

void TestSource::ReadPlain(std::string bytes) {
    HoldMarkup(std::move(bytes));
}

void TestSource::HoldMarkup(std::string bytes) {
    if (IsAscii(bytes)) {
        HoldText(std::move(bytes));
        return;
    }
    std::optional<Utf8Conversion> utf8 = ConvertIfUtf8(bytes);
    if (!utf8) {
        HoldText(std::move(bytes));
        return;
    }
    Utf8Conversion& converted = *utf8;
    m_shifts = std::move(converted.shifts);
    m_referenceCount = converted.referenceCount;
    RenameUtf8Charset(converted.text, m_shifts);
    m_storedText = std::move(bytes);
    m_storedText += "\r\n";
    HoldText(std::move(converted.text));
}

void TestSource::ReadEncoded(const std::string& bytes, bool cut) {
    if (bytes.size() < kMinEncodedFileSize) return;  // DetectFormat has ruled that out
    FileCipher cipher(FileKey());
    const char* in = bytes.data() + kEncodedMagic.size();
    cipher.Decipher(in, m_passwordBlock.data(), m_passwordBlock.size());
    in += m_passwordBlock.size();
    std::string body;
    body.reserve(bytes.size() + 2);  // and the line break that loading adds
    body.resize(static_cast<std::size_t>(bytes.data() + bytes.size() - in));
    cipher.Decipher(in, body.data(), body.size());
    if (cut) DropCutCharacter(body);
    HoldMarkup(std::move(body));
}

void TestSource::ReadLegacy(std::string bytes) {
    Cp866ToCp1251InPlace(bytes);
    HoldText(ConvertLegacy(bytes));
}

bool TestSource::OpenSealed(std::string bytes) {
    m_sealedHeader = SealedFile::ReadHeader(bytes);
    if (!m_sealedHeader) {
        m_status = kStatusSealedDamaged.data();
        return false;
    }
    m_encoded = 1;
    m_sealedFile = std::move(bytes);
    const std::optional<SealedFile::Key> key = TestKeyring::Process().KeyFor(*m_sealedHeader);
    if (!key) {
        m_status = kStatusLocked.data();
        return false;
    }
    return Unseal(*key);
}

bool TestSource::Unseal(const SealedFile::Key& key) {
    std::optional<std::string> stored = SealedFile::Unseal(m_sealedFile, *m_sealedHeader, key);
    if (!stored) {
        // A file that fails its authentication is no test at all, not one waiting for a
        // password.
        ForgetSealed();
        m_encoded = 0;
        m_status = kStatusSealedDamaged.data();
        return false;
    }
    m_sealedFile.clear();
    m_sealedFile.shrink_to_fit();
    HoldMarkup(std::move(*stored));
    m_status = kStatusOpened.data();
    return true;
}

void TestSource::ForgetSealed() {
    m_sealedHeader.reset();
    m_sealedFile.clear();
    m_sealedFile.shrink_to_fit();
}

TestSource::PasswordCheck TestSource::Unlock(std::string_view password) {
    if (!IsEncoded()) return PasswordCheck::Wrong;
    if (!IsSealed()) {
        return password == StoredPassword() ? PasswordCheck::Accepted : PasswordCheck::Wrong;
    }
    std::optional<SealedFile::Key> key = SealedFile::DeriveKey(*m_sealedHeader, password);
    if (!key) {
        m_status = kStatusNoMemory.data();
        return PasswordCheck::Refused;
    }
    PasswordCheck check = PasswordCheck::Accepted;
    if (!SealedFile::KeyFits(*m_sealedHeader, *key)) {
        m_status = kStatusWrongPassword.data();
        check = PasswordCheck::Wrong;
    } else if (IsLocked() && !Unseal(*key)) {
        check = PasswordCheck::Refused;
    } else {
        TestKeyring::Process().Remember(*m_sealedHeader, *key);
    }
    SealedFile::Wipe(*key);
    return check;
}

int TestSource::Save(std::ostream& out, bool encode, const std::string& password) const {
    if (!HasText()) return -1;
    // A UTF-8 test is written as it was stored, not as the program converted it.
    const std::string_view body =
        WasUtf8() ? std::string_view(m_storedText)
                  : std::string_view(m_text.data(), static_cast<std::size_t>(m_lastIndex) + 1);
    if (!encode) {
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        return 0;
    }

    std::array<unsigned char, kPasswordBlockSize> block{};
    const std::size_t length = std::min(password.size(), block.size() - 1);
    std::copy_n(password.begin(), length, block.begin());
    block[length] = 0;
    for (std::size_t i = length + 1; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(std::rand() % 255);
    }

    std::string encoded(kEncodedMagic.size() + block.size() + body.size(), '\0');
    std::copy(kEncodedMagic.begin(), kEncodedMagic.end(), encoded.begin());
    char* cipherText = encoded.data() + kEncodedMagic.size();
    FileCipher cipher(FileKey());
    cipher.Encipher(reinterpret_cast<const char*>(block.data()), cipherText, block.size());
    cipher.Encipher(body.data(), cipherText + block.size(), body.size());
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    return 0;
}

std::string_view TestSource::StoredBytes() const {
    if (!HasText()) return {};
    const std::string_view held = WasUtf8() ? std::string_view(m_storedText) : Text();
    return held.substr(0, held.size() - 2);  // the CR LF of loading
}

bool TestSource::SaveSealed(std::ostream& out, std::string_view password) const {
    if (!HasText()) return false;
    const std::optional<std::string> sealed =
        SealedFile::Seal(StoredBytes(), TestTitle(), password);
    if (!sealed) return false;
    out.write(sealed->data(), static_cast<std::streamsize>(sealed->size()));
    return true;
}

std::string_view TestSource::Slice(int from, int to) const {
    const std::string_view text = Text();
    const int size = static_cast<int>(text.size());
    if (to < 0 || to > size) to = size;
    if (from < 0 || from >= to) return {};
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

unsigned char TestSource::At(int p) const {
    if (p < 0 || static_cast<std::size_t>(p) >= m_text.size()) return 0;
    return static_cast<unsigned char>(m_text[static_cast<std::size_t>(p)]);
}

template <typename Wanted>
int TestSource::ScanFor(ScanMemo& memo, int from, Wanted isWanted) const {
    const int end = m_lastIndex + 1;
    if (from < 0) from = 0;
    if (from >= end || !HasText()) return end;
    if (memo.from >= 0 && memo.from <= from && from <= memo.found) return memo.found;
    int i = from;
    while (i < end && !isWanted(static_cast<unsigned char>(m_text[static_cast<std::size_t>(i)]))) {
        if (++i == memo.from) {
            i = memo.found;  // the last search went on from here
            break;
        }
    }
    memo = {from, i};
    return i;
}

void TestSource::ForgetScans() const {
    m_tagStartMemo = {};
    m_tagEndMemo = {};
    m_nameStartMemos = {};
    m_quoteMemo = {};
    m_blankMemo = {};
    // A name's memo that begins at -1 holds nothing, whatever its name: the names are left
    // as they are, so that forgetting makes no strings.
    for (TagMemo& memo : m_tagMemos) memo.from = -1;
    for (AttributeMemo& memo : m_attributeMemos) memo.from = -1;
}

int TestSource::NextTagStart(int p) const {
    if (p >= m_lastIndex || !HasText()) return -1;
    const int found =
        ScanFor(m_tagStartMemo, p < -1 ? 0 : p + 1, [](unsigned char c) { return c == '<'; });
    return found > m_lastIndex ? -1 : found;
}

int TestSource::NameStart(int from, bool bang) const {
    return ScanFor(m_nameStartMemos[bang ? 1 : 0], from, [bang](unsigned char c) {
        return IsAsciiLetter(c) || c == '/' || (bang && c == '!');
    });
}

int TestSource::TagKind(int p) const {
    if (At(p) != '<') return -2;
    const int q = NameStart(p + 1, true);
    if (q > m_lastIndex) return -1;
    for (std::size_t index = 0; index < kTagNames.size(); ++index) {
        const std::string_view name = kTagNames[index];
        std::size_t k = 0;
        while (k < name.size() && AsciiUpper(At(q + static_cast<int>(k))) == name[k]) ++k;
        if (k < name.size()) continue;
        const unsigned char after = At(q + static_cast<int>(k));
        if (IsAsciiSpace(after) || after == '>') return static_cast<int>(index);
    }
    return -1;
}

int TestSource::TagEnd(int p) const {
    if (p < 0 || p > m_lastIndex || !HasText()) return -1;
    const int found = ScanFor(m_tagEndMemo, p, [](unsigned char c) { return c == '>'; });
    return found > m_lastIndex ? -1 : found + 1;
}

bool TestSource::NameAt(int q, std::string_view name) const {
    for (std::size_t k = 0; k < name.size(); ++k) {
        const int position = q + static_cast<int>(k);
        if (position > m_lastIndex) return false;
        if (AsciiUpper(At(position)) != AsciiUpper(static_cast<unsigned char>(name[k]))) {
            return false;
        }
    }
    const unsigned char after = At(q + static_cast<int>(name.size()));
    return q + static_cast<int>(name.size()) <= m_lastIndex &&
           (IsAsciiSpace(after) || after == '>');
}

bool TestSource::TagNamedAt(int c, std::string_view name) const {
    const int q = NameStart(c + 1, false);
    return q <= m_lastIndex && NameAt(q, name);
}

int TestSource::SearchTag(int start, std::string_view name) const {
    TagMemo* memo = nullptr;
    for (TagMemo& held : m_tagMemos) {
        if (held.from >= 0 && held.name == name) memo = &held;
    }
    if (memo == nullptr) {
        memo = &m_tagMemos[m_nextTagMemo++ % m_tagMemos.size()];
        *memo = {std::string(name), -1, -1};
    }
    // The candidates are start and every "<" after it. Those that a search from memo->from
    // passed over are no such tag; and when a candidate is not, neither is any "<" before
    // the name it was compared with, since they all lead to that same name.
    int found = -1;
    for (int c = start;;) {
        if (memo->from >= 0 && memo->from <= c && (memo->found == -1 || c <= memo->found)) {
            found = TagNamedAt(c, name) ? c : memo->found;
            if (c == start) return found;
            break;
        }
        const int q = NameStart(c + 1, false);
        if (q > m_lastIndex) break;
        if (NameAt(q, name)) {
            found = c;
            break;
        }
        c = NextTagStart(q - 1);
        if (c == -1) break;
    }
    memo->from = start;
    memo->found = found;
    return found;
}

int TestSource::FindTag(int start, std::string_view name) const {
    if (start < 0 || start > m_lastIndex || !HasText()) return -1;
    return SearchTag(start, name);
}

bool TestSource::AttributeNameAt(int q, std::string_view name) const {
    if (!IsAsciiSpace(At(q - 1)) || IsAsciiSpace(At(q))) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (At(q + static_cast<int>(k)) != static_cast<unsigned char>(name[k])) return false;
    }
    const unsigned char after = At(q + static_cast<int>(name.size()));
    return after == ' ' || after == '=' || after == '>';
}

int TestSource::SearchAttribute(int from, int limit, std::string_view name) const {
    for (int q = from + 1; q < limit; ++q) {
        if (AttributeNameAt(q, name)) return q;
    }
    return -1;
}

int TestSource::FindAttributeIn(int p, int e, std::string_view name) const {
    AttributeMemo* memo = nullptr;
    for (AttributeMemo& held : m_attributeMemos) {
        if (held.from >= 0 && held.name == name) memo = &held;
    }
    if (memo != nullptr && memo->from <= p && p < memo->upto) {
        // Nothing of the name begins between p and upto.
        if (memo->found) return memo->upto < e ? memo->upto : -1;
        if (e <= memo->upto) return -1;
        const int found = SearchAttribute(memo->upto - 1, e, name);
        memo->upto = found != -1 ? found : e;
        memo->found = found != -1;
        return found;
    }
    if (memo == nullptr) {
        memo = &m_attributeMemos[m_nextAttributeMemo++ % m_attributeMemos.size()];
        memo->name = std::string(name);
    }
    const int found = SearchAttribute(p, e, name);
    memo->from = p;
    memo->upto = found != -1 ? found : e;
    memo->found = found != -1;
    return found;
}

// The attributes of a tag are its words after white space, up to its ">"; the first word
// is the tag's name.
bool TestSource::FindAttribute(int p, std::string_view name, int* out) const {
    if (At(p) != '<') return false;
    const int e = TagEnd(p);
    const int found = e == -1 ? -1 : FindAttributeIn(p, e, name);
    if (out != nullptr) *out = found == -1 ? 0 : found;
    return found != -1;
}

std::string_view TestSource::AttributeText(int p, std::string_view name) const {
    const int end = TagEnd(p);
    int position = 0;
    if (end == -1 || !FindAttribute(p, name, &position)) return {};
    int q = position + 1;
    while (IsAsciiLetter(At(q)) || IsAsciiDigit(At(q))) ++q;
    if (At(q) != '=') return {};
    ++q;
    const bool quoted = At(q) == '"';
    if (quoted) ++q;
    // The value runs to its closing quote, or to a blank without quotes, within the tag.
    const int closing = end - 1;  // the tag's ">"
    if (q >= closing) return {};
    const int stop = quoted ? ScanFor(m_quoteMemo, q, [](unsigned char c) { return c == '"'; })
                            : ScanFor(m_blankMemo, q, [](unsigned char c) { return c == ' '; });
    if (stop >= closing) return {};
    return Slice(q, stop);
}

std::string TestSource::AttributeValue(int p, std::string_view name) const {
    return std::string(AttributeText(p, name));
}

int TestSource::AttributeInt(int p, std::string_view name) const {
    const std::string_view value = AttributeText(p, name);
    return value.empty() ? 0 : ParseAtoi(value);
}

std::string TestSource::TestTitle() const {
    return std::string(TestTitleText());
}

std::string_view TestSource::TestTitleText() const {
    if (IsLocked()) return m_sealedHeader->title;
    const int start = TagEnd(FindTag(0, "title"));
    const int end = FindTag(0, "/title");
    if (start == -1 || end == -1 || start > end) return kNoTitle;
    return Slice(start, end);
}

int TestSource::MatchKeyword(std::string_view s, const char* skipSet,
                             std::span<const std::string_view> keywords, const char* delimiters,
                             bool caseSensitive) {
    const auto charAt = [s](std::size_t i) -> char { return i < s.size() ? s[i] : '\0'; };
    std::size_t start = 0;
    while (charAt(start) != '\0' && CharInSet(charAt(start), skipSet)) ++start;

    int index = 0;
    for (const std::string_view keyword : keywords) {
        if (keyword.empty()) break;  // the list's end marker
        std::size_t k = 0;
        while (k < keyword.size() && charAt(start + k) != '\0') {
            const auto a = static_cast<unsigned char>(keyword[k]);
            const auto b = static_cast<unsigned char>(charAt(start + k));
            if (caseSensitive ? a != b : AsciiUpper(a) != AsciiUpper(b)) break;
            ++k;
        }
        if (k == keyword.size()) {
            const char after = charAt(start + k);
            if (after == '\0' || CharInSet(after, delimiters)) return index;
        }
        ++index;
    }
    return index;
}

bool TestSource::CharInSet(char c, const char* set) {
    if (set == nullptr || c == '\0') return false;
    for (; *set != '\0'; ++set) {
        if (*set == c) return true;
    }
    return false;
}

}  // namespace ardo
