#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/SealedFile.h"
#include "documents/TestSource.h"

namespace ardo {

// The encoding of a test's markup in its file.
enum class TextEncoding {
    Windows1251,
    Utf8,
    Utf8WithByteOrderMark,
};

// How a test file stores its markup.
enum class StoredForm {
    Plain,
    Encoded,  // the old encoded form, under the file key and the teacher's password
    Sealed,   // the strong form (documents/SealedFile.h)
    Legacy,   // a version 1.0 data file: opened as the markup made of it, saved as that markup
};

// A test opened in the editor: its markup as UTF-8 text, and what it takes to write that
// text back in the file's own form.
//
// The text has LF line breaks only, as a text widget holds it; saving gives the file its own
// line breaks back. Saving keeps every byte the teacher did not change: the stretch of text
// before the first change and after the last one is written exactly as it was read (its
// CR LF, its bytes without a character), and only the stretch between takes the file's
// usual line break. A Windows-1251 file stays Windows-1251 (a character it lacks becomes a
// numeric reference "&#8730;"), a UTF-8 one UTF-8 (with its byte order mark if it had one),
// a protected one protected under the same password.
//
// Each save replaces the file atomically (written beside it, then renamed over it) and
// keeps the file it replaces as FILE.bak, itself replaced by the next save.
class EditedTest {
public:
    // Asks for the password of a protected test; the password as the program's password
    // dialog gives it (Windows-1251), or nothing when the teacher gave none.
    using PasswordPrompt = std::function<std::optional<std::string>()>;

    static constexpr std::string_view kBackupSuffix = ".bak";

    struct Opened;

    // Opens the test file at path for editing. A protected test asks askPassword and opens
    // only with its right password. On failure the Opened holds no test and says why, in
    // Russian (UTF-8).
    static Opened Open(const std::string& path, const PasswordPrompt& askPassword);
    // A new test that is not yet on disk, to be saved at path as Windows-1251 markup.
    static EditedTest Create(const std::string& path, std::string_view utf8Text);

    EditedTest(EditedTest&&) noexcept = default;
    EditedTest& operator=(EditedTest&&) noexcept = default;
    ~EditedTest();

    const std::string& Path() const { return m_path; }
    // The text as opened or last saved: UTF-8, LF line breaks.
    const std::string& Text() const { return m_text; }
    StoredForm Form() const { return m_form; }
    TextEncoding Encoding() const { return m_encoding; }
    // The line break the file mostly uses, which the text's changed lines take on saving.
    std::string_view LineBreak() const { return m_lineBreak; }

    // Writes the text to Path() in the file's form. False with the reason in error (Russian,
    // UTF-8) and the file as it was when the text cannot be written.
    bool Save(std::string_view utf8Text, std::string& error);
    // The same to another path, which the test then has; the form and password stay.
    bool SaveAs(const std::string& path, std::string_view utf8Text, std::string& error);

    // The bytes a save of the text would write for a plain test (for a protected one, the
    // markup that is protected).
    std::string StoredMarkup(std::string_view utf8Text) const;

    // Whether the file on disk is no longer the one opened or last saved: another file
    // there, or its size or modification time changed, or it is gone.
    bool ChangedOnDisk() const;

private:
    EditedTest() = default;

    struct DiskState {
        bool exists = false;
        FileIdentity identity;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator==(const DiskState&) const = default;
    };
    static DiskState StateOf(const std::string& path);

    // Takes the file's markup bytes as the text.
    void TakeMarkup(std::string_view markup);
    std::string ProtectedFile(const std::string& markup) const;
    void Forget();

    std::string m_path;
    StoredForm m_form = StoredForm::Plain;
    TextEncoding m_encoding = TextEncoding::Windows1251;
    std::string m_lineBreak = "\n";
    std::string m_text;      // UTF-8, LF line breaks
    std::string m_original;  // UTF-8 as stored: line breaks as in the file
    // An encoded test's password block (password and filler), kept so that an unchanged
    // text is written back as the same bytes.
    std::string m_passwordBlock;
    // A sealed test's header and key, derived once from its password.
    std::optional<SealedFile::Header> m_sealedHeader;
    SealedFile::Key m_sealedKey{};
    DiskState m_disk;
};

struct EditedTest::Opened {
    std::optional<EditedTest> test;
    std::string error;  // Russian, UTF-8; empty when the test opened
};

}  // namespace ardo
