#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/TestSource.h"
#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

namespace fs = std::filesystem;

using testing::ExecTool;
using testing::ReadBytes;
using testing::RunTool;
using testing::ToolRun;

std::string Fixture(const std::string& name) {
    return testing::FixturePath("documents/" + name);
}

class DocumentCommandsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_folder.File(name); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        return m_folder.Write(name, bytes);
    }

    testing::TempFolder m_folder;
};

const std::string kPlain = "<title>Тест</title>\r\n<question>Q<answer score=1>A";
const std::string kSourceNotOpened =
    "Не удается открыть входной файл,\nлибо входной файл не опознан как тест.\n";

TEST_F(DocumentCommandsTest, TitlePrintsTheTitleInUtf8) {
    const ToolRun legacy = RunTool({"title", Fixture("legacy-physics.q")});
    EXPECT_EQ(legacy.status, 0);
    EXPECT_EQ(legacy.out, "Физика &lt;9&gt;\n");
    EXPECT_EQ(legacy.err, "");

    const ToolRun plain = RunTool({"title", Write("plain.q", Utf8ToCp1251(kPlain))});
    EXPECT_EQ(plain.out, "Тест\n");

    // A UTF-8 test's title is printed as written, the characters Windows-1251 lacks included.
    const std::string utf8 = "<title>Корень √2 — α</title><answer score=1>A";
    EXPECT_EQ(RunTool({"title", Write("utf8.q", utf8)}).out, "Корень √2 — α\n");

    const ToolRun missing = RunTool({"title", Path("missing.q")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Не могу открыть файл\n");
    EXPECT_FALSE(fs::exists(Path("missing.q")));

    const ToolRun unknown = RunTool({"title", Write("notes.txt", "hello")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Неизвестный формат файла\n");
}

TEST_F(DocumentCommandsTest, WrongCommandLinesExitWithUsage) {
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"unknown"},
        {"title"},
        {"title", "a", "b"},
        {"convert", "a"},
        {"encrypt", "a"},
        {"decrypt", "a", "b", "c"},
        {"encrypt", "--password", "secret", "a", "b"},
    };
    for (const auto& arguments : wrong) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_NE(run.err.find("usage"), std::string::npos);
    }
}

TEST_F(DocumentCommandsTest, ConvertWritesTheLoadedMarkup) {
    const ToolRun run = RunTool({"convert", Fixture("legacy-physics.q"), Path("out.q")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(Path("out.q")), ReadBytes(Fixture("legacy-physics.expected.htm")) + "\r\n");

    const ToolRun noFolder =
        RunTool({"convert", Fixture("legacy-physics.q"), Path("no/such/folder/out.q")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err, "Не могу открыть выходной файл\n");

    const ToolRun noSource = RunTool({"convert", Path("missing.q"), Path("out2.q")});
    EXPECT_EQ(noSource.status, 1);
    EXPECT_EQ(noSource.err, "Не могу открыть файл\n");
    EXPECT_FALSE(fs::exists(Path("out2.q")));

    // An encoded test gives up its markup only to decrypt, which asks for the password.
    const std::string plain = Write("plain.q", Utf8ToCp1251(kPlain));
    ASSERT_EQ(RunTool({"encrypt", "--password-stdin", plain, Path("enc.q")}, "abc\n").status, 0);
    const ToolRun encoded = RunTool({"convert", Path("enc.q"), Path("out3.q")});
    EXPECT_EQ(encoded.status, 1);
    EXPECT_EQ(encoded.err, "Файл зашифрован; разметку из него даёт ardo-tool decrypt.\n");
    EXPECT_FALSE(fs::exists(Path("out3.q")));
}

TEST_F(DocumentCommandsTest, EncryptThenDecryptInPlace) {
    const std::string plain = Utf8ToCp1251(kPlain);
    const std::string path = Write("test.q", plain);

    const ToolRun encrypt = RunTool({"encrypt", "--password-stdin", path, path}, "secret\n");
    EXPECT_EQ(encrypt.status, 0);
    EXPECT_EQ(encrypt.err, "Файл зашифрован.\n");
    const std::string encoded = ReadBytes(path);
    EXPECT_TRUE(encoded.starts_with("<Encoded Q-File>"));
    EXPECT_EQ(encoded.size(), 37 + plain.size() + 2);
    EXPECT_EQ(encoded.find("<question>"), std::string::npos);

    const ToolRun title = RunTool({"title", path});
    EXPECT_EQ(title.out, "Тест\n");  // an encoded test is read without its password

    const ToolRun decrypt = RunTool({"decrypt", path, path, "--password-stdin"}, "secret\r\n");
    EXPECT_EQ(decrypt.status, 0);
    EXPECT_EQ(decrypt.err, "Файл расшифрован.\n");
    EXPECT_EQ(ReadBytes(path), plain + "\r\n\r\n");  // each pass adds the CR LF of loading
    // Nothing is left beside the result.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.Path()), fs::directory_iterator()), 1);
}

// The sealed form: its title reads without the password, its markup only with it, and
// decrypting gives back the plain file byte for byte.
TEST_F(DocumentCommandsTest, StrongEncryptionDecryptsByteForByte) {
    const std::string plain = Utf8ToCp1251(kPlain);
    const std::string path = Write("test.q", plain);

    const ToolRun encrypt =
        RunTool({"encrypt", "--strong", "--password-stdin", path, path}, "secret\n");
    EXPECT_EQ(encrypt.status, 0) << encrypt.err;
    EXPECT_EQ(encrypt.err, "Файл зашифрован надёжно: пароль нужен и для запуска теста.\n");
    const std::string sealed = ReadBytes(path);
    EXPECT_TRUE(sealed.starts_with("<Sealed Q-File>\n"));
    EXPECT_EQ(sealed.find("<question>"), std::string::npos);
    EXPECT_EQ(sealed.find("secret"), std::string::npos);

    EXPECT_EQ(RunTool({"title", path}).out, "Тест\n");
    const ToolRun convert = RunTool({"convert", path, Path("out.q")});
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.err, "Файл зашифрован; разметку из него даёт ardo-tool decrypt.\n");
    EXPECT_EQ(RunTool({"decrypt", "--strong", "--password-stdin", path, path}, "secret\n").status,
              2);

    const ToolRun wrong = RunTool({"decrypt", "--password-stdin", path, path}, "Secret\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Неверно введен пароль\n");
    EXPECT_EQ(ReadBytes(path), sealed);

    const ToolRun decrypt = RunTool({"decrypt", "--password-stdin", path, path}, "secret\n");
    EXPECT_EQ(decrypt.status, 0) << decrypt.err;
    EXPECT_EQ(decrypt.err, "Файл расшифрован.\n");
    EXPECT_EQ(ReadBytes(path), plain);
    EXPECT_FALSE(fs::exists(Path("out.q")));
}

TEST_F(DocumentCommandsTest, EncryptingALegacyFileStoresItsMarkup) {
    const ToolRun encrypt = RunTool(
        {"encrypt", "--password-stdin", Fixture("legacy-physics.q"), Path("enc.q")}, "abc\n");
    ASSERT_EQ(encrypt.status, 0) << encrypt.err;
    const ToolRun decrypt =
        RunTool({"decrypt", "--password-stdin", Path("enc.q"), Path("dec.q")}, "abc\n");
    ASSERT_EQ(decrypt.status, 0) << decrypt.err;
    EXPECT_EQ(ReadBytes(Path("dec.q")),
              ReadBytes(Fixture("legacy-physics.expected.htm")) + "\r\n\r\n");
}

TEST_F(DocumentCommandsTest, NewPasswordLengthAndStoredForm) {
    const std::string source = Write("test.q", Utf8ToCp1251(kPlain));
    struct Case {
        std::string password;
        bool accepted;
    };
    const Case cases[] = {
        {"ab", false}, {"abc", true},   {std::string(19, 'x'), true}, {std::string(20, 'x'), false},
        {"", false},   {"пароль", true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string result = Path("out" + std::to_string(n++) + ".q");
        const ToolRun run =
            RunTool({"encrypt", "--password-stdin", source, result}, c.password + "\n");
        if (c.accepted) {
            EXPECT_EQ(run.status, 0) << c.password;
            TestSource encoded;
            ASSERT_TRUE(encoded.Open(result));
            EXPECT_EQ(encoded.StoredPassword(), Utf8ToCp1251(c.password));
        } else {
            EXPECT_EQ(run.status, 1) << c.password;
            EXPECT_EQ(run.err, "Пароль должен быть от 3 до 19 символов\n") << c.password;
            EXPECT_FALSE(fs::exists(result)) << c.password;
        }
    }
}

TEST_F(DocumentCommandsTest, EachRefusalLeavesTheFilesAlone) {
    const std::string plain = Write("plain.q", Utf8ToCp1251(kPlain));
    ASSERT_EQ(RunTool({"encrypt", "--password-stdin", plain, Path("enc.q")}, "Secret\n").status, 0);
    const std::string encoded = ReadBytes(Path("enc.q"));
    const std::string plainBytes = ReadBytes(plain);

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"wrong case",
         {"decrypt", "--password-stdin", Path("enc.q"), Path("enc.q")},
         "secret\n",
         "Неверно введен пароль\n"},
        {"already encoded",
         {"encrypt", "--password-stdin", Path("enc.q"), Path("x.q")},
         "abc\n",
         "Файл уже зашифрован.\n"},
        {"not encoded",
         {"decrypt", "--password-stdin", plain, Path("x.q")},
         "abc\n",
         "Файл не зашифрован.\n"},
        {"unknown source",
         {"encrypt", "--password-stdin", Write("n.txt", "hi"), Path("x.q")},
         "abc\n",
         kSourceNotOpened},
        {"missing source",
         {"decrypt", "--password-stdin", Path("none.q"), Path("x.q")},
         "abc\n",
         kSourceNotOpened},
        {"result folder missing",
         {"encrypt", "--password-stdin", plain, Path("no/x.q")},
         "abc\n",
         "Не могу открыть выходной файл\n"},
        {"result is a folder",
         {"decrypt", "--password-stdin", Path("enc.q"), m_folder.Path()},
         "Secret\n",
         "Не могу открыть выходной файл\n"},
        {"no password given",
         {"encrypt", "--password-stdin", plain, Path("x.q")},
         "",
         "Пароль не введен.\n"},
        {"no terminal",
         {"encrypt", plain, Path("x.q")},
         "abc\n",
         "Нет терминала для ввода пароля; используйте --password-stdin.\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments, c.input);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, c.message) << c.what;
        EXPECT_FALSE(fs::exists(Path("x.q"))) << c.what;
    }
    EXPECT_EQ(ReadBytes(Path("enc.q")), encoded);
    EXPECT_EQ(ReadBytes(plain), plainBytes);
}

TEST_F(DocumentCommandsTest, FileKeyCanBeReplacedFromTheEnvironment) {
    const std::string plain = Write("plain.q", Utf8ToCp1251(kPlain));
    const std::string key = "ARDO_FILE_KEY=another site key";
    ASSERT_EQ(RunTool({"encrypt", "--password-stdin", plain, Path("enc.q")}, "abc\n", {key}).status,
              0);

    // Under the built-in key the stored password deciphers to other bytes.
    const ToolRun builtIn =
        RunTool({"decrypt", "--password-stdin", Path("enc.q"), Path("a.q")}, "abc\n");
    EXPECT_EQ(builtIn.err, "Неверно введен пароль\n");

    const ToolRun same =
        RunTool({"decrypt", "--password-stdin", Path("enc.q"), Path("b.q")}, "abc\n", {key});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(ReadBytes(Path("b.q")), ReadBytes(plain) + "\r\n\r\n");
}

// Runs ardo-tool on a pseudo-terminal of its own and answers each prompt in turn with the
// next reply. Returns everything the terminal showed.
std::string RunOnTerminal(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& replies, int* status) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    const std::string slaveName = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(master);
        ExecTool(arguments);
    }
    std::string shown;
    std::size_t answered = 0;
    std::size_t promptsSeen = 0;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) break;  // a hang fails the test instead of blocking it
        char buffer[512];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the tool ended and closed the terminal
        shown.append(buffer, got);
        for (std::size_t at = shown.find("пароль: "); at != std::string::npos;
             at = shown.find("пароль: ", at + 1)) {
            if (++promptsSeen > answered && answered < replies.size()) {
                const std::string& reply = replies[answered++];
                (void)!write(master, reply.data(), reply.size());
            }
        }
        promptsSeen = 0;
    }
    close(master);
    int rawStatus = 0;
    waitpid(child, &rawStatus, 0);
    *status = WIFEXITED(rawStatus) ? WEXITSTATUS(rawStatus) : -1;
    return shown;
}

TEST_F(DocumentCommandsTest, TerminalPasswordsAreTypedTwiceAndNotShown) {
    const std::string plain = Write("plain.q", Utf8ToCp1251(kPlain));
    int status = -1;
    const std::string differ =
        RunOnTerminal({"encrypt", plain, Path("a.q")}, {"hunter2\n", "hunter3\n"}, &status);
    EXPECT_EQ(status, 1) << differ;
    EXPECT_NE(differ.find("Подтвердите пароль: "), std::string::npos) << differ;
    EXPECT_NE(differ.find("Значения в полях не совпадают!!!"), std::string::npos) << differ;
    EXPECT_EQ(differ.find("hunter"), std::string::npos) << differ;
    EXPECT_FALSE(fs::exists(Path("a.q")));

    const std::string same =
        RunOnTerminal({"encrypt", plain, Path("b.q")}, {"hunter2\n", "hunter2\n"}, &status);
    EXPECT_EQ(status, 0) << same;
    EXPECT_NE(same.find("Файл зашифрован."), std::string::npos) << same;
    EXPECT_EQ(same.find("hunter"), std::string::npos) << same;

    const std::string decrypt =
        RunOnTerminal({"decrypt", Path("b.q"), Path("c.q")}, {"hunter2\n"}, &status);
    EXPECT_EQ(status, 0) << decrypt;
    EXPECT_EQ(ReadBytes(Path("c.q")), ReadBytes(plain) + "\r\n\r\n");
}

}  // namespace
}  // namespace ardo
