#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/SealedFile.h"
#include "documents/TestFileFormat.h"
#include "text/Utf8Text.h"

namespace ardo {

// Indexes of the tag table, as TagKind returns them.
enum TagIndex : int {
    kTagHtml = 0,
    kTagHtmlEnd = 1,
    kTagHead = 2,
    kTagHeadEnd = 3,
    kTagTitle = 4,
    kTagTitleEnd = 5,
    kTagMark = 6,
    kTagMarkEnd = 7,
    kTagRes = 8,
    kTagBody = 9,
    kTagBodyEnd = 10,
    kTagInsert = 11,
    kTagDivision = 12,
    kTagDivisionEnd = 13,
    kTagQuestion = 14,
    kTagAnswer = 15,
    kTagLog = 16,
    kTagComment = 17,
};

// One test in memory: the test markup as Windows-1251 bytes, always followed by an appended
// CR LF (LastIndex() is the index of that LF) and a NUL. Whatever form the file was stored
// in (plain markup, encoded, a version 1.0 data file), the text held here is markup.
//
// A plain file, or the decoded text of an encoded one, that is UTF-8 (text/Utf8Text.h) is
// converted to Windows-1251 once, here, as it is loaded: characters the code page lacks
// become numeric character references and a <meta> charset naming UTF-8 names
// windows-1251, so the page and its bytes agree. Save() still writes the bytes as stored.
//
// A TestSource is short-lived: construct it, Open() a path, read the text through the
// scanning operations and let it go. The file is never kept open between operations.
//
// Positions are signed 32-bit byte indexes; -1 means no position. No scanning operation
// looks past LastIndex() or changes the text. Each scanning operation remembers where its
// last search ended, so a search over a stretch that an earlier one crossed takes no time:
// the scans a page generator makes stay linear in the text's size however the tags of a
// file nest, while every result stays what the plain search gives. For that memory a
// TestSource is used by one thread at a time.
// A file as the file system knows it, whichever path leads to it.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

class TestSource {
public:
    // Size of the password block of an encoded file: up to 20 password bytes, a NUL, filler.
    static constexpr int kPasswordBlockSize = 21;
    // Tests are tens of kilobytes; a larger file than this is no test.
    static constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;
    // A version 1.0 data file is a few kilobytes of DOS text, and its markup can grow to
    // some 25 times its size; a larger one is no such file.
    static constexpr std::uintmax_t kMaxLegacyFileSize = 2u * 1024 * 1024;

    TestSource();
    virtual ~TestSource();
    TestSource(const TestSource&) = delete;
    TestSource& operator=(const TestSource&) = delete;

    // Reads a test file. Any text held before is closed first. False (with the status text
    // saying why) when the file does not open or is of no known form. A path that names no
    // file creates nothing, and anything but a regular file (a folder, a FIFO, a device)
    // "does not open". A file above kMaxFileSize is not read and counts as of no known form,
    // as does a version 1.0 data file above kMaxLegacyFileSize.
    //
    // A sealed test opens with the key kept for it in TestKeyring::Process(); without one
    // Open is false and the test IsLocked(): its title is known, its text waits for
    // Unlock. A sealed file that fails its authentication is refused.
    bool Open(const std::string& path, int mode = 1);
    // Opens the file as Open does, its size and form checked alike, but holds no more than
    // its first headSize bytes of markup (a version 1.0 data file is converted whole): enough
    // for the title of a test, however large the file.
    bool OpenHead(const std::string& path, std::size_t headSize);
    // OpenHead for the file that name leads to inside an open folder, given by its
    // descriptor (kept open by the caller meanwhile): the system looks up the one name, not
    // every folder of a path. An absolute name is taken as it is.
    bool OpenHead(int folder, const char* name, std::size_t headSize);
    // Frees the text; LastIndex() becomes 0.
    void Close();
    // Holds the given markup as if a plain file with these bytes had been opened.
    void LoadMarkup(std::string_view markup);
    // Holds the bytes as they are, without the UTF-8 rule, for a reader that works on a
    // UTF-8 text by its byte offsets (the editor's outline): the scanner's character
    // classes are ASCII, so it reads UTF-8 markup as it reads Windows-1251.
    void LoadBytes(std::string_view bytes);

    // The device and inode of the file the last Open looked at, so that a caller can tell
    // whether two paths lead to one file without looking at it again; zeros when the path
    // named nothing.
    const FileIdentity& OpenedFile() const { return m_openedFile; }

    // The outcome of the last Open or Close, one of the Russian status texts.
    const char* Status() const { return m_status; }
    bool HasText() const { return !m_text.empty(); }
    // The held text, CR LF included, without the trailing NUL; empty when nothing is held.
    std::string_view Text() const;
    // True for a test in either protected form, encoded or sealed, locked or open: its
    // answers are shown only for its password.
    bool IsEncoded() const { return m_encoded != 0; }
    // True for a test in the sealed form, locked or open.
    bool IsSealed() const { return m_sealedHeader.has_value(); }
    // True for a sealed test whose text waits for its password.
    bool IsLocked() const { return IsSealed() && !HasText(); }
    // The header of a sealed test (its salt and derivation limits); none for any other.
    const std::optional<SealedFile::Header>& SealedHeader() const { return m_sealedHeader; }
    // The password stored in the encoded file just opened; empty for a sealed one, which
    // stores none.
    std::string StoredPassword() const;

    enum class PasswordCheck { Accepted, Wrong, Refused };
    // Checks the teacher's password of a protected test. An encoded test accepts its stored
    // password byte for byte, case included. A sealed test accepts the password its key
    // derives from; a locked one is then opened, and its key is kept in
    // TestKeyring::Process() for the rest of the run. Refused (with the status text saying
    // why) when the password is right but the sealed file fails its authentication, or
    // the key cannot be derived; Wrong for a test in no protected form.
    PasswordCheck Unlock(std::string_view password);
    // True when the test was stored in UTF-8 and converted on loading.
    bool WasUtf8() const { return !m_storedText.empty(); }
    // How many characters of a UTF-8 test became numeric references.
    int ReferenceCount() const { return m_referenceCount; }
    // Runs of the held text that stand for fewer characters of the stored one (references,
    // the rewritten charset), in increasing position; empty for a Windows-1251 test.
    const std::vector<TextShift>& Shifts() const { return m_shifts; }

    // Tells the stored form of an open file from its first bytes, reading from its start.
    static TestFileFormat DetectFormat(std::istream& file);
    // The same for a file's whole contents held in memory.
    static TestFileFormat DetectFormat(std::string_view bytes);

    // Writes the text (bytes 0 to LastIndex()) to out, plain or encoded under the password.
    // Returns 0, or -1 when no text is held and nothing was written.
    int Save(std::ostream& out, bool encode, const std::string& password) const;
    // The test as its file stores it, without the line break that loading adds: the
    // markup of a plain or encoded file (UTF-8 as it was), of a version 1.0 file the markup
    // made of it, and of a sealed file the bytes that were sealed. Empty when nothing is
    // held.
    std::string_view StoredBytes() const;
    // Writes StoredBytes() sealed under the password, with the test's title readable.
    // False, with nothing written, when no text is held or the key cannot be derived.
    bool SaveSealed(std::ostream& out, std::string_view password) const;

    // The key that encoded files are enciphered with: ARDO_FILE_KEY when set, else the
    // program's built-in key.
    static std::string_view FileKey();

    // Scanning operations.
    int LastIndex() const { return m_lastIndex; }
    int NextTagStart(int p) const;
    int TagKind(int p) const;
    int TagEnd(int p) const;
    int FindTag(int start, std::string_view name) const;
    // The name is a word of letters and digits.
    bool FindAttribute(int p, std::string_view name, int* out = nullptr) const;
    std::string AttributeValue(int p, std::string_view name) const;
    // The same value as a view into the text, valid while the text is held.
    std::string_view AttributeText(int p, std::string_view name) const;
    int AttributeInt(int p, std::string_view name) const;
    std::string TestTitle() const;
    // The same title as a view, valid while the text is held.
    std::string_view TestTitleText() const;
    static int MatchKeyword(std::string_view s, const char* skipSet,
                            std::span<const std::string_view> keywords, const char* delimiters,
                            bool caseSensitive);
    static bool CharInSet(char c, const char* set);

    // The text from `from` up to, not including, `to`; a `to` of -1 or past the end runs to
    // the end of the text. Empty when `from` is -1 or not before `to`.
    std::string_view Slice(int from, int to) const;

    // The byte at position p taken as unsigned; 0 outside the text.
    unsigned char At(int p) const;

private:
    // Takes the bytes as the text and appends the CR LF that every loaded text ends with.
    void HoldText(std::string text);
    void ReadPlain(std::string bytes);
    // Applies the UTF-8 rule to the markup of a plain or encoded file.
    void HoldMarkup(std::string bytes);
    bool OpenUpTo(int folder, const char* path, std::uintmax_t limit);
    // The markup of an encoded file; cut when the bytes are the file's head only.
    void ReadEncoded(const std::string& bytes, bool cut = false);
    void ReadLegacy(std::string bytes);
    // Reads a sealed file: opens it with the key kept for it, or leaves it locked.
    bool OpenSealed(std::string bytes);
    bool Unseal(const SealedFile::Key& key);
    void ForgetSealed();
    // True when the text at q holds name (ASCII case ignored) followed by white space or ">".
    bool NameAt(int q, std::string_view name) const;

    // Where one kind of search last ended: none of what it looks for lies in [from, found),
    // and found is the first such position (LastIndex() + 1 for none).
    struct ScanMemo {
        int from = -1;
        int found = -1;
    };
    // The first position at or after from, up to LastIndex(), whose byte passes isWanted;
    // LastIndex() + 1 when there is none.
    template <typename Wanted>
    int ScanFor(ScanMemo& memo, int from, Wanted isWanted) const;
    // The first letter or "/" at or after from, and "!" too with bang: where a tag's name
    // begins, after the blanks and stray "<" that FindTag and TagKind pass over.
    int NameStart(int from, bool bang) const;
    // Whether FindTag's candidate at c is a tag of that name.
    bool TagNamedAt(int c, std::string_view name) const;
    // The first candidate of FindTag from start on that is a tag of that name, or -1.
    int SearchTag(int start, std::string_view name) const;
    // Whether an attribute of that name begins at q: a word after white space, followed by
    // a blank, "=" or ">".
    bool AttributeNameAt(int q, std::string_view name) const;
    // The first such q after from and before limit, or -1.
    int SearchAttribute(int from, int limit, std::string_view name) const;
    // The first attribute of that name after p and before the tag's end e, or -1.
    int FindAttributeIn(int p, int e, std::string_view name) const;
    void ForgetScans() const;

    // FindTag's last results by tag name: the first tag of the name from `from` on.
    struct TagMemo {
        std::string name;
        int from = -1;
        int found = -1;
    };
    // FindAttribute's by attribute name: no attribute of the name begins after from and
    // before upto, and one begins at upto when found is set.
    struct AttributeMemo {
        std::string name;
        int from = -1;
        int upto = -1;
        bool found = false;
    };
    static constexpr std::size_t kNameMemos = 8;

    std::string m_text;        // markup, CR, LF; a NUL follows through std::string's terminator
    std::string m_storedText;  // a UTF-8 test's markup as stored, CR, LF; else empty
    std::vector<TextShift> m_shifts;
    int m_referenceCount = 0;
    std::array<char, kPasswordBlockSize> m_passwordBlock{};
    const char* m_status;
    std::int32_t m_encoded = 0;
    std::optional<SealedFile::Header> m_sealedHeader;
    std::string m_sealedFile;  // a sealed file's bytes while it is locked
    FileIdentity m_openedFile;
    std::int32_t m_lastIndex = 0;

    mutable ScanMemo m_tagStartMemo;                   // "<"
    mutable ScanMemo m_tagEndMemo;                     // ">"
    mutable std::array<ScanMemo, 2> m_nameStartMemos;  // without and with "!"
    mutable ScanMemo m_quoteMemo;                      // a quoted value's end
    mutable ScanMemo m_blankMemo;                      // an unquoted value's end
    mutable std::array<TagMemo, kNameMemos> m_tagMemos;
    mutable std::array<AttributeMemo, kNameMemos> m_attributeMemos;
    mutable std::size_t m_nextTagMemo = 0;
    mutable std::size_t m_nextAttributeMemo = 0;
};

}  // namespace ardo
