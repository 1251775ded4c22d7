#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "documents/SealedFile.h"
#include "results/ResultEvent.h"

namespace ardo {

class TestSource;

// The per-question cell of a protected test's result (ResultsFile::QuestionsCell), kept no
// more readable than the test itself: with the answers ticked and the points got, a full
// marks result is the test's answer key. The results file, the spool and an export carry
// the cell in this form; the teacher's windows and ardo-tool open it with the test's
// password.
//
//     "enc:" base64    an encoded test's cell, as the test hides its text: the password
//                      and the cell, each ended by a NUL, enciphered under the file key
//                      (TestSource::FileKey), which stops a glance and a search, not
//                      anyone with the program's method
//     "sealed:" base64 a sealed test's cell, sealed with XChaCha20-Poly1305 under a key
//                      drawn from the test's own key (Argon2id of the password); it
//                      carries the derivation's salt and limits and the key check, so
//                      that the password opens it even after the test is gone or sealed
//                      anew, and the event's id as additional data, so that a cell moved
//                      to another row does not open there
//
// base64 is the URL-safe alphabet without padding: nothing in it needs quoting in a CSV
// file, and no plain cell (digits, ":", "/", brackets) begins with a letter.
class SealedQuestions {
public:
    static constexpr std::string_view kEncodedPrefix = "enc:";
    static constexpr std::string_view kSealedPrefix = "sealed:";

    // True for a cell in either protected form.
    static bool IsProtected(std::string_view cell);

    // The cell of an encoded test in its hidden form under the test's password.
    static std::string Encode(std::string_view cell, std::string_view password);
    // The cell sealed under the test key kept for this header (TestSource's sealed header).
    static std::string Seal(std::string_view cell, std::string_view id,
                            const SealedFile::Header& header, const SealedFile::Key& key);
    // The protected cell of a result of the test: encoded or sealed as the test is. Empty
    // for a sealed test whose key this run does not hold (nothing is then stored), and for
    // a test in neither form.
    static std::string ForTest(const TestSource& test, std::string_view cell, std::string_view id);

    // The salt, limits and key check a sealed cell was made under; none for any other.
    static std::optional<SealedFile::Header> HeaderOf(std::string_view cell);

    // An opener of cells with the password the teacher gave (Windows-1251, as stored).
    explicit SealedQuestions(std::string password);
    ~SealedQuestions();
    SealedQuestions(const SealedQuestions&) = delete;
    SealedQuestions& operator=(const SealedQuestions&) = delete;

    // The plain cell back. An encoded cell opens for the password it was made with; a
    // sealed one with the key TestKeyring::Process() keeps for its header, or else with
    // the key the password derives, which is then kept for the run (derived once per salt,
    // right or wrong). None for a wrong password, a changed cell or one of another event.
    std::optional<std::string> Open(std::string_view cell, std::string_view id);
    // Gives a protected result its questions from its cell; false when the cell does not
    // open or read, and for a result with nothing to open.
    bool Open(ResultEvent& event);

private:
    std::string m_password;
    std::set<std::string> m_derived;  // the salts and limits the password was tried on
};

}  // namespace ardo
