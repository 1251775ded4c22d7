#include "catalogue/TestCatalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

std::string Cp(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}

// A plain test file with the given title (UTF-8 here, stored as Windows-1251).
std::string PlainTest(std::string_view title) {
    return "<html><head><title>" + Cp(title) +
           "</title></head><body><division><question>2+2?<answer score=1>4</body></html>";
}

class TestCatalogueTest : public ::testing::Test {
protected:
    std::string Write(const std::string& relative, const std::string& bytes) {
        return m_folder.Write(relative, bytes);
    }

    // The tree most cases scan: tests at three depths, in both extensions and letter
    // cases, a folder that is left out, files that are no tests and a link back up.
    void WriteTree() {
        Write("b.q", PlainTest(" \r\n\tБиология"));
        Write("A.TST", PlainTest("алгебра"));
        Write("same1.q", PlainTest("Физика"));
        Write("sub/same2.tst", PlainTest("Физика"));
        Write("sub/deeper/c.Q", PlainTest("Химия"));
        Write("sub/notes.txt", PlainTest("Не тест"));
        Write("sub/junk.q", "no markup at all");
        Write("sub/empty.tst", "");
        Write(".hidden/h.q", PlainTest("Скрытый"));
        Write("sub/.git/x.q", PlainTest("Тоже скрытый"));
        fs::create_directories(m_root / "folder.q");
        fs::create_symlink(m_root, m_root / "sub/loop");
        fs::create_symlink(m_root / "missing.q", m_root / "sub/dangling.q");
    }

    std::vector<std::string> Titles(const TestCatalogue& catalogue) const {
        std::vector<std::string> titles;
        for (int i = 0; i < catalogue.Count(); ++i) titles.emplace_back(catalogue.TitleAt(i));
        return titles;
    }

    testing::TempFolder m_folder;
    fs::path m_root = m_folder.Path();
};

TEST_F(TestCatalogueTest, ScanListsEveryTestOfTheTreeByTitle) {
    WriteTree();
    const fs::path before = fs::current_path();
    TestCatalogue catalogue;
    int steps = 0;
    catalogue.SetProgressStep([&steps] { ++steps; });

    EXPECT_EQ(catalogue.CountTestFiles(m_root.string(), 0), 7);
    EXPECT_EQ(catalogue.ScanForTests(m_root.string(), 10), 15);
    EXPECT_EQ(steps, 7);  // every candidate, opened or not
    EXPECT_EQ(fs::current_path(), before);

    EXPECT_EQ(Titles(catalogue),
              (std::vector<std::string>{Cp("алгебра"), Cp("Биология"), Cp("Физика"), Cp("Физика"),
                                        Cp("Химия")}));
    EXPECT_EQ(catalogue.PathAt(0), (m_root / "A.TST").string());
    EXPECT_EQ(catalogue.PathAt(1), (m_root / "b.q").string());
    EXPECT_EQ(catalogue.PathAt(2), (m_root / "same1.q").string());
    EXPECT_EQ(catalogue.PathAt(3), (m_root / "sub/same2.tst").string());
    EXPECT_EQ(catalogue.PathAt(4), (m_root / "sub/deeper/c.Q").string());
}

TEST_F(TestCatalogueTest, ScanOfTheCurrentDirectoryStoresFullPaths) {
    Write("t.q", PlainTest("T"));
    const fs::path before = fs::current_path();
    fs::current_path(m_root);
    TestCatalogue catalogue;
    EXPECT_EQ(catalogue.ScanForTests(".", 0), 1);
    EXPECT_EQ(fs::current_path(), m_root);
    fs::current_path(before);
    ASSERT_EQ(catalogue.Count(), 1);
    EXPECT_EQ(catalogue.PathAt(0), (m_root / "t.q").string());
}

// A scan into a catalogue that already lists tests: an entry listed before keeps its place
// ahead of a scanned one of the same title, and a test added later goes after both. A
// file named only ".tst" has no extension and is left out.
TEST_F(TestCatalogueTest, ScanAfterEarlierEntriesKeepsTheOrderOfAdding) {
    Write("second/b.q", PlainTest("Физика"));
    Write("second/a.q", PlainTest("Алгебра"));
    Write("second/.tst", PlainTest("Без имени"));
    TestCatalogue catalogue;
    catalogue.AddTest(Cp("Физика"), "/first/physics.q");
    catalogue.AddTest(Cp("Химия"), "/first/chemistry.q");

    EXPECT_EQ(catalogue.ScanForTests((m_root / "second").string(), 2), 4);
    EXPECT_EQ(catalogue.AddTest(Cp("Физика"), "/third/physics.q"), 3);

    EXPECT_EQ(Titles(catalogue),
              (std::vector<std::string>{Cp("Алгебра"), Cp("Физика"), Cp("Физика"), Cp("Физика"),
                                        Cp("Химия")}));
    EXPECT_EQ(catalogue.PathAt(1), "/first/physics.q");
    EXPECT_EQ(catalogue.PathAt(2), (m_root / "second/b.q").string());
    EXPECT_EQ(catalogue.PathAt(3), "/third/physics.q");
}

// A folder large enough to be read by several threads: titles in order, equal titles in the
// order the scan meets them, a hard link and a symbolic link listed once under the first
// path met, files of no test form left out, and every step reported on the scanning thread.
TEST_F(TestCatalogueTest, LargeScanKeepsOrderAndTheSameFileRule) {
    constexpr int kTests = 300;
    for (int n = 0; n < kTests; ++n) {
        const std::string name = "many/t" + std::to_string(1000 + n) + ".q";
        Write(name, n % 50 == 0 ? "no markup" : PlainTest("Тема " + std::to_string(n % 7)));
    }
    fs::create_hard_link(m_root / "many/t1001.q", m_root / "many/zz-hard.q");
    fs::create_symlink(m_root / "many/t1002.q", m_root / "many/zz-soft.q");

    TestCatalogue catalogue;
    const std::thread::id scanner = std::this_thread::get_id();
    int steps = 0;
    bool stepsOnScanner = true;
    catalogue.SetProgressStep([&] {
        ++steps;
        stepsOnScanner = stepsOnScanner && std::this_thread::get_id() == scanner;
    });
    EXPECT_EQ(catalogue.ScanForTests(m_root.string(), 0), kTests - kTests / 50);
    EXPECT_EQ(steps, kTests + 2);
    EXPECT_TRUE(stepsOnScanner);

    std::vector<std::string> expected;
    for (int topic = 0; topic < 7; ++topic) {
        for (int n = 0; n < kTests; ++n) {
            if (n % 7 == topic && n % 50 != 0) {
                expected.push_back(
                    (m_root / ("many/t" + std::to_string(1000 + n) + ".q")).string());
            }
        }
    }
    std::vector<std::string> paths;
    for (int i = 0; i < catalogue.Count(); ++i) paths.push_back(catalogue.PathAt(i));
    EXPECT_EQ(paths, expected);
}

// Titles read on several threads are kept whole, however long: long ones fill the readers'
// stores many times over, and one is longer than such a store.
TEST_F(TestCatalogueTest, LongTitlesAreListedWhole) {
    std::vector<std::string> expected;
    for (int n = 0; n < 200; ++n) {
        const std::string title =
            "T" + std::to_string(100 + n) + std::string(900 + n, static_cast<char>('a' + n % 26));
        Write("long/t" + std::to_string(n) + ".q", PlainTest(title));
        expected.push_back(Cp(title));
    }
    const std::string huge = "T999" + std::string(100 * 1024, 'z');
    Write("long/huge.q", "<insert item=x><title>" + huge + "</title>");  // a tag up front
    expected.push_back(Cp(huge));

    TestCatalogue catalogue;
    EXPECT_EQ(catalogue.ScanForTests(m_root.string(), 0), 201);
    EXPECT_EQ(Titles(catalogue), expected);
}

// Many small folders, nested, read while the scan is still listing: the readers start part
// way through the listing, and the order is still the one of the scan's walk, with equal
// titles in the order met, a hard link between folders listed once under its first path,
// and every candidate read once.
TEST_F(TestCatalogueTest, ScanOfManyFoldersReadsEachCandidateOnceInTheOrderOfTheWalk) {
    std::vector<std::string> walked;  // the candidates in the order of the walk
    for (int folder = 0; folder < 24; ++folder) {
        for (int n = 0; n < 6; ++n) {
            const std::string name = "f" + std::to_string(10 + folder) + "/t" + std::to_string(n) +
                                     (n % 2 ? ".q" : ".tst");
            Write(name, "");
            if (n % 2) walked.push_back((m_root / name).string());
        }
        for (int n = 0; n < 6; n += 2) {
            walked.push_back(
                (m_root / ("f" + std::to_string(10 + folder) + "/t" + std::to_string(n) + ".tst"))
                    .string());
        }
        const std::string nested = "f" + std::to_string(10 + folder) + "/inner/x.q";
        Write(nested, "");
        walked.push_back((m_root / nested).string());
    }
    fs::create_hard_link(walked.front(), m_root / "f33/zz-link.q");
    walked.insert(walked.end() - 4, (m_root / "f33/zz-link.q").string());

    // Titles from the paths: one of four topics each; a file that is no test, and one that
    // cannot be read at all, every so often.
    const auto topic = [](const std::string& path) { return std::hash<std::string>()(path); };
    const auto isTest = [&topic](const std::string& path) {
        return topic(path) % 11 != 0 && topic(path) % 13 != 0;
    };
    std::mutex mutex;
    std::map<std::string, int> reads;
    std::vector<std::string> unnamed;  // the candidates not opened by name in their folder
    TestCatalogue catalogue(
        [&](const TitleReadQueue::TitleFile& candidate, std::string& title, FileIdentity& file) {
            const std::string& path = candidate.path;
            // The file is opened by its name in its open folder, and that is the path's file.
            struct stat info {};
            struct stat byName {};
            const bool named = candidate.folder >= 0 &&
                               path.ends_with(std::string("/") + candidate.name) &&
                               ::fstatat(candidate.folder, candidate.name, &byName, 0) == 0;
            {
                const std::lock_guard lock(mutex);
                ++reads[path];
                if (!named) unnamed.push_back(path);
            }
            if (::stat(path.c_str(), &info) != 0) return false;
            if (named && byName.st_ino != info.st_ino) return false;
            file = {info.st_dev, info.st_ino};
            if (topic(path) % 11 == 0) return false;
            if (topic(path) % 13 == 0) throw std::runtime_error("cannot be read");
            title = "Topic " + std::to_string(topic(path) % 4);
            return true;
        });
    int steps = 0;
    catalogue.SetProgressStep([&steps] { ++steps; });

    const int count = catalogue.ScanForTests(m_root.string(), 0);
    EXPECT_EQ(steps, static_cast<int>(walked.size()));
    EXPECT_EQ(reads.size(), walked.size());
    for (const std::string& path : walked) EXPECT_EQ(reads[path], 1) << path;
    EXPECT_EQ(unnamed, std::vector<std::string>{});

    // Each file under the first of its paths that opens as a test.
    std::vector<std::pair<std::string, std::string>> expected;  // title, path
    std::set<ino_t> listedFiles;
    for (const std::string& path : walked) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        if (isTest(path) && listedFiles.insert(info.st_ino).second)
            expected.emplace_back("Topic " + std::to_string(topic(path) % 4), path);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, std::string>> listed;
    for (int i = 0; i < catalogue.Count(); ++i)
        listed.emplace_back(std::string(catalogue.TitleAt(i)), catalogue.PathAt(i));
    EXPECT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(listed, expected);
}

// A scan that is cut short by an error leaves the list as it was, and a scan after it still
// lists every test.
TEST_F(TestCatalogueTest, ScanCutShortAddsNothing) {
    for (int n = 0; n < 300; ++n) Write("many/t" + std::to_string(n) + ".q", PlainTest("Тема"));
    TestCatalogue catalogue;
    catalogue.AddTest(Cp("Алгебра"), "/first/algebra.q");
    int steps = 0;
    catalogue.SetProgressStep([&steps] {
        if (++steps == 150) throw std::runtime_error("the splash screen is gone");
    });
    EXPECT_THROW(catalogue.ScanForTests(m_root.string(), 0), std::runtime_error);
    EXPECT_EQ(Titles(catalogue), std::vector<std::string>{Cp("Алгебра")});
    EXPECT_EQ(catalogue.Paths(), std::vector<std::string>{"/first/algebra.q"});

    catalogue.SetProgressStep({});
    EXPECT_EQ(catalogue.ScanForTests(m_root.string(), 0), 300);
    EXPECT_EQ(catalogue.Count(), 301);
}

// Tests saved into the folders after the scan: only they are read, and they take their
// places among the entries listed before.
TEST_F(TestCatalogueTest, NewTestsAreReadAloneAndTakeTheirPlaces) {
    for (int n = 0; n < 100; n += 2) {
        Write("part" + std::to_string(n % 3) + "/t" + std::to_string(n) + ".q",
              PlainTest("Тема " + std::to_string(100 + n)));
    }
    TestCatalogue catalogue;
    ASSERT_EQ(catalogue.ScanForTests(m_root.string(), 0), 50);
    for (int n = 1; n < 100; n += 2) {
        Write("part" + std::to_string(n % 3) + "/t" + std::to_string(n) + ".q",
              PlainTest("Тема " + std::to_string(100 + n)));
    }
    EXPECT_EQ(catalogue.AddNewTests(m_root.string()), 50);
    EXPECT_EQ(catalogue.AddNewTests(m_root.string()), 0);
    ASSERT_EQ(catalogue.Count(), 100);
    for (int n = 0; n < 100; ++n) {
        EXPECT_EQ(catalogue.TitleAt(n), Cp("Тема " + std::to_string(100 + n)));
        EXPECT_EQ(
            catalogue.PathAt(n),
            (m_root / ("part" + std::to_string(n % 3) + "/t" + std::to_string(n) + ".q")).string());
    }
}

// The catalogue reads a title from the head of a file: a test of megabytes is listed by
// the title in its first lines, and one whose title lies past its first 256 KiB is listed
// as a test without one.
TEST_F(TestCatalogueTest, TitlesAreReadFromTheHeadOfAFile) {
    Write("large.q", PlainTest("Большой") + std::string(3 << 20, ' ') + "<title>Другой</title>");
    Write("late.q", "<answer score=1>" + std::string(300 << 10, '\n') + PlainTest("Поздний"));
    Write("hostile.q", "<ANSWER" + std::string(1 << 20, '<'));
    TestCatalogue catalogue;
    EXPECT_EQ(catalogue.ScanForTests(m_root.string(), 0), 3);
    EXPECT_EQ(Titles(catalogue),
              (std::vector<std::string>{Cp("Большой"), Cp("Имя теста не обнаружено"),
                                        Cp("Имя теста не обнаружено")}));
}

TEST_F(TestCatalogueTest, MissingFolderGivesNothing) {
    TestCatalogue catalogue;
    EXPECT_EQ(catalogue.CountTestFiles((m_root / "none").string(), 2), 2);
    EXPECT_EQ(catalogue.ScanForTests((m_root / "none").string(), 2), 2);
    EXPECT_EQ(catalogue.Count(), 0);
}

TEST_F(TestCatalogueTest, SelectOrAddFindsAnotherPathOfTheSameFile) {
    WriteTree();
    TestCatalogue catalogue;
    catalogue.ScanForTests(m_root.string(), 0);
    const int count = catalogue.Count();
    fs::create_hard_link(m_root / "sub/deeper/c.Q", m_root / "hard.q");
    fs::create_symlink(m_root / "sub/deeper/c.Q", m_root / "soft.tst");

    for (const fs::path& other : {m_root / "sub/../sub/deeper//c.Q", m_root / "hard.q",
                                  m_root / "soft.tst", m_root / "sub/loop/sub/deeper/c.Q"}) {
        EXPECT_EQ(catalogue.SelectOrAddTest(other.string(), false), 4) << other;
        EXPECT_EQ(catalogue.SelectOrAddTest(other.string(), true), 4) << other;
    }
    EXPECT_EQ(catalogue.Count(), count);
}

TEST_F(TestCatalogueTest, SelectOrAddAddsAnUncataloguedTest) {
    Write("sub/x.q", PlainTest("Физика"));
    Write("sub/y.q", PlainTest("Химия"));
    const std::string outside =
        Write("../" + m_root.filename().string() + "-outside.q", PlainTest("\n  Геометрия"));
    TestCatalogue catalogue;
    catalogue.ScanForTests(m_root.string(), 0);
    const int position = catalogue.SelectOrAddTest(outside, false);
    fs::remove(outside);
    ASSERT_GE(position, 0);
    EXPECT_EQ(catalogue.TitleAt(position), Cp("Геометрия"));
    EXPECT_EQ(catalogue.PathAt(position), outside);
    EXPECT_EQ(Titles(catalogue),
              (std::vector<std::string>{Cp("Геометрия"), Cp("Физика"), Cp("Химия")}));
}

TEST_F(TestCatalogueTest, SelectOrAddOfAnUnreadableFileDependsOnTheMode) {
    WriteTree();
    TestCatalogue catalogue;
    catalogue.ScanForTests(m_root.string(), 0);
    const int count = catalogue.Count();
    for (const std::string& path :
         {(m_root / "sub/junk.q").string(), (m_root / "sub/notes.txt").string() + "x",
          (m_root / "folder.q").string()}) {
        EXPECT_EQ(catalogue.SelectOrAddTest(path, false), -1) << path;
        EXPECT_EQ(catalogue.Count(), count);
    }

    const std::string junk = (m_root / "sub/junk.q").string();
    const int position = catalogue.SelectOrAddTest(junk, true);
    ASSERT_GE(position, 0);
    EXPECT_EQ(catalogue.TitleAt(position), "Не удалось открыть файл"_cp1251);
    EXPECT_EQ(catalogue.PathAt(position), junk);
    // Chosen again, the entry is only selected.
    EXPECT_EQ(catalogue.SelectOrAddTest(junk, true), position);
    EXPECT_EQ(catalogue.Count(), count + 1);
}

TEST_F(TestCatalogueTest, SeveralFoldersListEachFileOnceInTitleOrder) {
    Write("class/b.q", PlainTest("Биология"));
    Write("class/sub/shared.q", PlainTest("Химия"));
    Write("own/a.tst", PlainTest("Алгебра"));
    Write("own/w.q", PlainTest("Всемирная история"));
    // The class's folder is reached a second time through a link in the own folder, and one
    // of its tests by a hard link.
    fs::create_symlink(m_root / "class/sub", m_root / "own/linked");
    fs::create_hard_link(m_root / "class/b.q", m_root / "own/b-copy.q");
    const std::vector<std::string> folders = {
        (m_root / "class").string(), (m_root / "unmounted/tests").string(),
        (m_root / "own").string(), (m_root / "class").string()};

    TestCatalogue catalogue;
    int steps = 0;
    catalogue.SetProgressStep([&steps] { ++steps; });
    // The total of the steps comes once, before the first of them: (total, steps so far).
    std::vector<std::pair<int, int>> totals;
    catalogue.SetProgressTotal([&](int total) { totals.emplace_back(total, steps); });
    std::vector<std::string> unavailable;
    EXPECT_EQ(catalogue.ScanFolders(folders, unavailable), 4);
    EXPECT_EQ(unavailable, std::vector<std::string>{(m_root / "unmounted/tests").string()});
    EXPECT_EQ(Titles(catalogue), (std::vector<std::string>{Cp("Алгебра"), Cp("Биология"),
                                                           Cp("Всемирная история"), Cp("Химия")}));
    EXPECT_EQ(steps, catalogue.CountTestFiles(folders));
    EXPECT_EQ(totals, (std::vector<std::pair<int, int>>{{steps, 0}}));
    // A file listed by the scan is found again under its other paths.
    EXPECT_EQ(catalogue.SelectOrAddTest((m_root / "own/linked/shared.q").string(), false), 3);
    EXPECT_EQ(catalogue.Count(), 4);
}

TEST(TestCatalogueOrderTest, TitlesSortAlphabetically) {
    const struct {
        const char* less;
        const char* more;
    } cases[] = {
        {"abc", "ABD"},   {"ABC", "abd"},    {"Zebra", "арбуз"},     {"апельсин", "Банан"},
        {"Ель", "ёж"},    {"Ёж", "Жук"},     {"Физика", "физика 9"}, {"", "a"},
        {"1 класс", "A"}, {"юла", "Яблоко"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(TestCatalogue::TitleLess(Cp(c.less), Cp(c.more))) << c.less << " < " << c.more;
        EXPECT_FALSE(TestCatalogue::TitleLess(Cp(c.more), Cp(c.less))) << c.more << " < " << c.less;
    }
    EXPECT_FALSE(TestCatalogue::TitleLess(Cp("Физика"), Cp("ФИЗИКА")));
    EXPECT_FALSE(TestCatalogue::TitleLess(Cp("ФИЗИКА"), Cp("Физика")));
}

// A test and its encoded copy carry one title: the list tells them apart by their file
// names, and by their paths where the names are the same too. A title listed once stays
// as it is, on one line.
TEST(TestCatalogueListTest, SharedTitlesShowTheirFiles) {
    TestCatalogue catalogue;
    catalogue.AddTest(Cp("Физика"), "/tests/физика.q");
    catalogue.AddTest(Cp("Физика"), "/tests/физика-шифр.q");
    catalogue.AddTest(Cp("Химия\r\n\t8 класс"), "/tests/chemistry.q");
    catalogue.AddTest(Cp("Алгебра"), "/7a/test.q");
    catalogue.AddTest(Cp("Алгебра"), "/7b/test.q");
    catalogue.AddTest(Cp("Алгебра"), "/7b/other.q");
    EXPECT_EQ(catalogue.ListTexts(),
              (std::vector<std::string>{"Алгебра (/7a/test.q)", "Алгебра (/7b/test.q)",
                                        "Алгебра (other.q)", "Физика (физика.q)",
                                        "Физика (физика-шифр.q)", "Химия   8 класс"}));
    EXPECT_TRUE(TestCatalogue().ListTexts().empty());
}

}  // namespace
}  // namespace ardo
