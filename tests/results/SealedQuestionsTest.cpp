#include <gtest/gtest.h>

#include "documents/SealedFile.h"
#include "documents/TestKeyring.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/SealedQuestions.h"

namespace ardo {
namespace {

constexpr std::string_view kCell = "1: 2/2 [1,3]; 2: 1/1 [=Париж]; 3: 0/2 [>2,1+]";
constexpr std::string_view kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A sealed test's header and key under the least derivation libsodium allows, so that the
// test does not wait on Argon2id's usual cost; the key check is the one sealing gives it.
struct SealedTest {
    SealedFile::Header header;
    SealedFile::Key key{};

    explicit SealedTest(std::string_view password) {
        header.operations = 1;
        header.memoryKib = 8;
        header.salt.fill(0x5A);
        key = *SealedFile::DeriveKey(header, password);
        header =
            *SealedFile::ReadHeader(SealedFile::SealWithKey("<title>T</title>", "T", header, key));
    }
};

std::string Changed(std::string cell, std::size_t at) {
    cell[at] = cell[at] == 'A' ? 'B' : 'A';
    return cell;
}

// A protected cell shows nothing of the answers or the points, and opens for the password
// alone: not for another, not changed, not in another result's row.
TEST(SealedQuestionsTest, EachFormOpensForItsPasswordAloneAndHidesTheCell) {
    const SealedTest test("secret");
    TestKeyring::Process().Forget();
    const std::string encoded = SealedQuestions::Encode(kCell, "secret");
    const std::string sealed = SealedQuestions::Seal(kCell, kId, test.header, test.key);
    for (const std::string& cell : {encoded, sealed}) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(SealedQuestions::IsProtected(cell));
        for (std::string_view plain : {"2/2", "[1,3]", "Париж", "secret"}) {
            EXPECT_EQ(cell.find(plain), std::string::npos) << plain;
        }
        EXPECT_EQ(cell.find_first_of(";\"\r\n "), std::string::npos);  // no CSV quoting
        EXPECT_EQ(SealedQuestions("secreT").Open(cell, kId), std::nullopt);
        EXPECT_EQ(SealedQuestions("").Open(cell, kId), std::nullopt);
        EXPECT_EQ(SealedQuestions("secret").Open(cell, kId), std::string(kCell));
        // Changed in the middle or near the end (the last character of base64 without
        // padding may hold bits that are not used), or cut short.
        for (const std::string& changed :
             {Changed(cell, cell.size() / 2), Changed(cell, cell.size() - 2),
              cell.substr(0, cell.size() - 4)}) {
            EXPECT_NE(SealedQuestions("secret").Open(changed, kId), std::string(kCell)) << changed;
        }
        EXPECT_EQ(SealedQuestions("secret").Open(cell.substr(0, cell.size() - 4), kId),
                  std::nullopt);
        TestKeyring::Process().Forget();
    }
    // Sealed, a cell is bound to its result and to its derivation: moved to another row, or
    // with its limits changed, it does not open, and a changed byte anywhere is refused.
    EXPECT_EQ(SealedQuestions("secret").Open(sealed, "another-id"), std::nullopt);
    for (std::size_t at = SealedQuestions::kSealedPrefix.size(); at + 1 < sealed.size(); at += 7) {
        EXPECT_EQ(SealedQuestions("secret").Open(Changed(sealed, at), kId), std::nullopt) << at;
    }
    // Sealing twice gives two cells (a fresh nonce), both opening alike.
    const std::string again = SealedQuestions::Seal(kCell, kId, test.header, test.key);
    EXPECT_NE(again, sealed);
    EXPECT_EQ(SealedQuestions("secret").Open(again, kId), std::string(kCell));
    TestKeyring::Process().Forget();
}

// The sealed cell's key: from the run's keyring when the test was opened, else derived
// from the password once for its salt and kept, and a wrong password is tried once only.
TEST(SealedQuestionsTest, ASealedCellUsesTheKeyringAndDerivesOncePerSalt) {
    const SealedTest test("secret");
    TestKeyring::Process().Forget();
    const std::string sealed = SealedQuestions::Seal(kCell, kId, test.header, test.key);
    TestKeyring::Process().Remember(test.header, test.key);
    // The test was opened this run: no password is needed.
    EXPECT_EQ(SealedQuestions("").Open(sealed, kId), std::string(kCell));
    TestKeyring::Process().Forget();

    SealedQuestions wrong("wrong");
    EXPECT_EQ(wrong.Open(sealed, kId), std::nullopt);
    EXPECT_FALSE(TestKeyring::Process().KeyFor(test.header));
    SealedQuestions right("secret");
    EXPECT_EQ(right.Open(sealed, kId), std::string(kCell));
    EXPECT_TRUE(TestKeyring::Process().KeyFor(test.header));
    // Kept: a later opener needs no password.
    EXPECT_EQ(SealedQuestions("").Open(sealed, kId), std::string(kCell));
    TestKeyring::Process().Forget();
}

// A cell that asks for a derivation beyond what a sealed test may ask, or is no base64, is
// no sealed cell: nothing is derived for it.
TEST(SealedQuestionsTest, AHostileCellIsRefusedBeforeAnyDerivation) {
    SealedTest test("secret");
    const std::string sealed = SealedQuestions::Seal(kCell, kId, test.header, test.key);
    ASSERT_TRUE(SealedQuestions::HeaderOf(sealed));
    EXPECT_EQ(SealedQuestions::HeaderOf(sealed)->salt, test.header.salt);
    test.header.memoryKib = SealedFile::kMaxMemoryKib + 1;
    EXPECT_FALSE(
        SealedQuestions::HeaderOf(SealedQuestions::Seal(kCell, kId, test.header, test.key)));
    test.header.memoryKib = 8;
    test.header.operations = SealedFile::kMaxOperations + 1;
    EXPECT_FALSE(
        SealedQuestions::HeaderOf(SealedQuestions::Seal(kCell, kId, test.header, test.key)));
    for (std::string_view cell :
         {"sealed:", "sealed:!!!!", "sealed:AAAA", "enc:", "enc:%%", "enc:AAAA", "1: 1/1 [1]"}) {
        EXPECT_EQ(SealedQuestions("secret").Open(cell, kId), std::nullopt) << cell;
    }
}

// The results file writes a protected test's cell as it was made and reads it back as
// protected, its questions empty until opened; other tests' cells read as before.
TEST(SealedQuestionsTest, TheResultsFileCarriesTheProtectedCellAndTheReaderKeepsItShut) {
    ResultEvent event;
    event.id = kId;
    event.kind = ResultEvent::Kind::Finished;
    event.points = 3;
    event.maxPoints = 5;
    event.percent = 60;
    ASSERT_TRUE(ResultsReader::ParseQuestions(kCell, event.questions));
    event.testEncoded = true;
    event.sealedQuestions = SealedQuestions::Encode(kCell, "secret");
    const std::string row = ResultsFile::Row(event);
    EXPECT_EQ(row.find("Париж"), std::string::npos);
    EXPECT_NE(row.find(event.sealedQuestions), std::string::npos);

    ResultsReader::Report report;
    ResultsReader::ReadText(ResultsFile::HeaderRow() + row, "log.csv", report);
    ASSERT_EQ(report.events.size(), 1u) << report.problems.front();
    ResultEvent read = report.events[0];
    EXPECT_TRUE(read.testEncoded);
    EXPECT_TRUE(read.questions.empty());
    EXPECT_EQ(read.points, 3);
    EXPECT_EQ(read.sealedQuestions, event.sealedQuestions);
    EXPECT_FALSE(SealedQuestions("wrong").Open(read));
    EXPECT_TRUE(read.questions.empty());
    ASSERT_TRUE(SealedQuestions("secret").Open(read));
    EXPECT_EQ(ResultsFile::QuestionsCell(read.questions), kCell);
    // Opened, it is still written protected.
    EXPECT_EQ(ResultsFile::Row(read), row);

    event.testEncoded = false;
    report = {};
    ResultsReader::ReadText(ResultsFile::HeaderRow() + ResultsFile::Row(event), "log.csv", report);
    ASSERT_EQ(report.events.size(), 1u);
    EXPECT_FALSE(report.events[0].testEncoded);
    EXPECT_EQ(ResultsFile::QuestionsCell(report.events[0].questions), kCell);
}

}  // namespace
}  // namespace ardo
