#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"
#include "tests/tool/support/ToolRun.h"

namespace ardo {
namespace {

using testing::CopyFixture;
using testing::FileExists;
using testing::ReadBytes;
using testing::RunTool;
using testing::TempFolder;
using testing::ToolRun;

const std::string kSample = std::string(ARDO_FIXTURES) + "/../../samples/history-russia.q";
const std::string kGeometry = std::string(ARDO_FIXTURES) + "/../../samples/geometry-8.q";

// How many times the text holds the piece.
int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// The test passes the checker with no errors and no warnings.
void ExpectCheckedClean(const std::string& test) {
    const ToolRun checked = RunTool({"check", test});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(Count(checked.out, "предупреждение"), 0) << checked.out;
}

TEST(ExchangeCommandsTest, ImportedTestPassesTheCheckerAndNamesWhatItLeftOut) {
    TempFolder folder;
    const std::string gift =
        folder.Write("bank.gift",
                     "$CATEGORY: $course$/top/Дроби\n\nПоловина? {=1/2 ~1/3}\n\n"
                     "Опишите дробь. {}\n\nЧетверть? {=1/4 ~1/5}\n");
    const std::string test = folder.File("дроби.q");
    const ToolRun imported = RunTool({"import", gift, test});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, gift + ":5: предупреждение: вопрос-эссе пропущен\n");
    EXPECT_EQ(RunTool({"title", test}).out, "Дроби\n");
    const ToolRun checked = RunTool({"check", test});
    EXPECT_EQ(checked.status, 0) << checked.out;

    const std::string aiken = folder.Write("bank.txt", "Q\nA. a\nB. b\nANSWER: B\n");
    EXPECT_EQ(RunTool({"import", aiken, folder.File("a.q")}).status, 0);
    EXPECT_EQ(RunTool({"title", folder.File("a.q")}).out, "bank\n");
    EXPECT_EQ(RunTool({"check", folder.File("a.q")}).status, 0);
}

TEST(ExchangeCommandsTest, TypedNumberedPairedAndOrderedQuestionsGoInAndOutInBothFormats) {
    TempFolder folder;
    for (const char* fixture : {"exchange/new-types.gift", "exchange/new-types.xml"}) {
        const std::string bank = CopyFixture(folder, fixture);
        const std::string test = folder.File("типы.q");
        const ToolRun imported = RunTool({"import", bank, test});
        EXPECT_NE(imported.err.find("пропущен"), std::string::npos) << imported.err;
        const ToolRun checked = RunTool({"check", test});
        EXPECT_EQ(checked.status, 0) << fixture << "\n" << checked.out;
        const std::string markup = ReadBytes(test);
        for (const char* type : {"type=\"text\"", "type=\"number\"", "type=\"match\""}) {
            EXPECT_NE(markup.find(type), std::string::npos) << fixture << " " << type;
        }
        for (const char* format : {"gift", "moodle-xml"}) {
            const std::string out = folder.File(std::string("out.") + format);
            const ToolRun exported = RunTool({"export", "--format", format, test, out});
            EXPECT_EQ(exported.status, 0) << exported.err;
            const std::string written = ReadBytes(out);
            EXPECT_NE(written.find(std::string(format) == "gift" ? "{#" : "type=\"numerical\""),
                      std::string::npos)
                << written;
        }
    }
}

TEST(ExchangeCommandsTest, MoodleXmlPicturesMarksAndFeedbackArriveAndPassTheChecker) {
    TempFolder folder;
    const std::string xml = CopyFixture(folder, "exchange/pictures.xml");
    const std::string test = folder.File("рычаги.q");
    const ToolRun run = RunTool({"import", xml, test});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              xml +
                  ":16: предупреждение: в файле ответы перемешиваются (shuffleanswers); в тесте "
                  "они стоят в порядке файла\n" +
                  xml +
                  ":35: предупреждение: доля ответа 2 («37 %») не из списка долей Moodle, и "
                  "Moodle такой вопрос не примет; в тесте она дана целыми баллами с округлением\n");
    EXPECT_EQ(run.out,
              "Записан тест " + test + " («Рычаги»), картинок: 3 в папке рычаги-images.\n");
    // Each picture under a safe name of its own, never a path of the file's.
    const std::string images = folder.File("рычаги-images");
    EXPECT_EQ(ReadBytes(images + "/lever_plan.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadBytes(images + "/arm.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadBytes(images + "/lever_plan-2.png").substr(1, 3), "PNG");
    EXPECT_NE(ReadBytes(images + "/lever_plan.png"), ReadBytes(images + "/lever_plan-2.png"));
    EXPECT_FALSE(FileExists(folder.File("etc")));
    const std::string markup = ReadBytes(test);
    // The description's figure stands before the division of the questions.
    EXPECT_NE(markup.find("<p>Рычаг на рисунке:</p><p><img src=\"рычаги-images/lever_plan.png\" "
                          "alt=\"рычаг\"></p>\n<division inquire=\"2\""),
              std::string::npos)
        << markup;
    EXPECT_NE(markup.find("<img src=\"рычаги-images/arm.png\">"), std::string::npos);
    EXPECT_NE(markup.find("<img src=\"рычаги-images/lever_plan-2.png\">"), std::string::npos);
    // The mark of 2 doubles the scores; feedback holds '"' and '>' as entities.
    EXPECT_NE(markup.find("<question name=\"Плечо\" feedback=\"Плечо — расстояние от оси до "
                          "линии силы.\">"),
              std::string::npos)
        << markup;
    EXPECT_NE(markup.find("<answer score=\"2\" feedback=\"Верно.\">левое"), std::string::npos);
    EXPECT_NE(markup.find("<answer score=\"0\" feedback=\"Сравните &quot;длины&quot; &gt; на "
                          "глаз\">правое"),
              std::string::npos);
    EXPECT_NE(markup.find("<answer score=\"8\">рычаг\n<answer score=\"3\">блок"),
              std::string::npos);
    ExpectCheckedClean(test);
}

TEST(ExchangeCommandsTest, GiftFeedbackMarkersAndDescriptionsArrive) {
    TempFolder folder;
    const std::string gift = CopyFixture(folder, "exchange/feedback.gift");
    const std::string test = folder.File("природа.q");
    const ToolRun run = RunTool({"import", gift, test});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string markup = ReadBytes(test);
    EXPECT_EQ(Count(markup, "[plain]"), 0) << markup;
    EXPECT_NE(markup.find("<question name=\"Небо\" feedback=\"Свет рассеивается в воздухе.\">"
                          "Какого цвета ясное небо?\n<answer score=\"1\" feedback=\"Да, из-за "
                          "рассеяния света.\">голубое\n"),
              std::string::npos)
        << markup;
    // The description splits its category: its text stands before the questions after it.
    EXPECT_NE(markup.find("</division>\nПеред вопросами о Луне: смотрите на рисунок в учебнике."
                          "\n<division inquire=\"1\""),
              std::string::npos)
        << markup;
    EXPECT_NE(markup.find("<answer score=\"1\" feedback=\"Верно.\">Верно\n<answer score=\"0\" "
                          "feedback=\"Это не так: Луна — спутник.\">Неверно"),
              std::string::npos)
        << markup;
    ExpectCheckedClean(test);
}

TEST(ExchangeCommandsTest, AikenKeepsTheGoodQuestionsAndNamesEachBadOne) {
    TempFolder folder;
    const std::string aiken = CopyFixture(folder, "exchange/mixed.txt");
    const std::string test = folder.File("смесь.q");
    const ToolRun run = RunTool({"import", "--format", "aiken", aiken, test});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, aiken +
                           ":9: ошибка: в ANSWER должна стоять буква одного из вариантов (AB)\n" +
                           aiken +
                           ":16: ошибка: у вопроса нет строки «ANSWER: буква» после вариантов "
                           "(следующая строка 21 не вариант ответа «A. текст»)\n");
    EXPECT_NE(run.out.find("Вопросов с ошибками пропущено: 2."), std::string::npos) << run.out;
    const std::string markup = ReadBytes(test);
    EXPECT_EQ(Count(markup, "<question"), 3);
    EXPECT_NE(markup.find(">54\n<answer score=\"1\">56"), std::string::npos) << markup;
    ExpectCheckedClean(test);
}

// A bank whose test would be larger than the program opens is refused at import, with
// nothing written; the markup that 3 bytes of answer become is some 20.
TEST(ExchangeCommandsTest, ImportOfABankTooLargeForATestWritesNothing) {
    TempFolder folder;
    std::string gift = "::Q:: A? {=a ";
    for (int i = 0; i < 3'500'000; ++i) gift += "~b ";
    const std::string bank = folder.Write("bank.gift", gift + "}\n");
    const ToolRun run = RunTool({"import", bank, folder.File("t.q")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("программа открывает тесты до 64 МБ"), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(folder.File("t.q")));
}

TEST(ExchangeCommandsTest, ImportErrorNamesItsLineAndWritesNothing) {
    TempFolder folder;
    const std::string aiken = folder.Write("bank.txt", "Q1\nA. a\n\nQ2\nA. x\n");
    const ToolRun run = RunTool({"import", "--format", "aiken", aiken, folder.File("t.q")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              aiken +
                  ":1: ошибка: у вопроса нет строки «ANSWER: буква» после вариантов "
                  "(следующая строка 4 не вариант ответа «A. текст»)\n" +
                  aiken + ":4: ошибка: у вопроса нет строки «ANSWER: буква» после вариантов\n" +
                  aiken + ": ошибка: в файле нет ни одного вопроса, который можно задать\n");
    EXPECT_FALSE(FileExists(folder.File("t.q")));

    const ToolRun missing = RunTool({"import", folder.File("none.gift"), folder.File("t.q")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(FileExists(folder.File("t.q")));
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"import", aiken},
                                                  {"import", "--format", "csv", aiken, "t.q"},
                                                  {"export", aiken, "x.gift"},
                                                  {"export", "--format", "aiken", aiken, "x"}}) {
        EXPECT_EQ(RunTool(wrong).status, 2);
    }
}

// A test with what other systems lose most easily: a shared figure before its division, a
// picture in a question, feedback with characters an attribute cannot hold as they are.
const std::string kFigureTest =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<title>Рычаги 1/2</title>\n<mark score=\"0\">2</mark><mark "
    "score=\"50%\">3</mark>\n</head><body>\n<h2><insert item=\"testname\"></h2>\n"
    "<p>Рычаг: <img src=\"images/lever.png\" alt=\"рычаг\"></p>\n"
    "<division inquire=\"2\">\n"
    "<question feedback=\"Плечо &gt; 0, &quot;всегда&quot;\">Где ось? <img "
    "src=\"images/axis.png\">\n"
    "<answer score=\"1\">здесь\n"
    "<answer score=\"0\" feedback=\"Нет: можно&#32;skip и score не читать\">там\n"
    "<question>Скидка?\n<answer score=\"1\">%50% скидка\n<answer score=\"0\">нет\n"
    "</division>\n</body></html>\n";

TEST(ExchangeCommandsTest, RoundTripThroughMoodleXmlKeepsPicturesFeedbackAndSharedFigure) {
    TempFolder folder;
    const std::string test = folder.Write("рычаги.q", kFigureTest);
    const std::string lever =
        ReadBytes(testing::FixturePath("../../samples/images/right-triangle.png"));
    const std::string axis =
        ReadBytes(testing::FixturePath("../../samples/images/continue-button.png"));
    ASSERT_FALSE(lever.empty());
    std::filesystem::create_directory(folder.File("images"));
    testing::WriteBytes(folder.File("images/lever.png"), lever);
    testing::WriteBytes(folder.File("images/axis.png"), axis);
    ExpectCheckedClean(test);

    const std::string xml = folder.File("рычаги.xml");
    const ToolRun exported = RunTool({"export", "--format", "moodle-xml", test, xml});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "Записано вопросов: 2, общих текстов перед разделами: 1, картинок: 2.\n");
    const std::string bank = ReadBytes(xml);
    EXPECT_NE(bank.find("<question type=\"description\">"), std::string::npos) << bank;
    EXPECT_EQ(Count(bank, "<file name=\"lever.png\" path=\"/\" encoding=\"base64\">"), 1);
    EXPECT_EQ(Count(bank, "<file name=\"axis.png\" path=\"/\" encoding=\"base64\">"), 1);
    EXPECT_NE(bank.find("src=\"@@PLUGINFILE@@/lever.png\""), std::string::npos);
    // The title's "/" is no step of the category path.
    EXPECT_NE(bank.find("<text>Рычаги 1//2</text>"), std::string::npos) << bank;

    // Back in a folder of its own: the pictures, the feedback and the figure before the
    // division are all there.
    const std::string back = folder.File("back/назад.q");
    std::filesystem::create_directory(folder.File("back"));
    const ToolRun imported = RunTool({"import", xml, back});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(ReadBytes(folder.File("back/назад-images/lever.png")), lever);
    EXPECT_EQ(ReadBytes(folder.File("back/назад-images/axis.png")), axis);
    const std::string markup = ReadBytes(back);
    EXPECT_NE(markup.find("<p>Рычаг: <img src=\"назад-images/lever.png\" alt=\"рычаг\"></p>\n"
                          "<division inquire=\"2\" category=\"Рычаги 1//2\">"),
              std::string::npos)
        << markup;
    EXPECT_NE(
        markup.find(
            "<question name=\"Вопрос 1\" feedback=\"Плечо &gt; 0, &quot;всегда&quot;\">Где ось? "
            "<img src=\"назад-images/axis.png\">"),
        std::string::npos)
        << markup;
    EXPECT_NE(markup.find("<answer score=\"0\" feedback=\"Нет: можно&#32;skip и&#32;score не "
                          "читать\">там"),
              std::string::npos)
        << markup;
    EXPECT_NE(markup.find("<answer score=\"1\">%50% скидка"), std::string::npos);
    ExpectCheckedClean(back);
}

TEST(ExchangeCommandsTest, GiftExportEscapesWeightsNamesItsPicturesAndReadsBack) {
    TempFolder folder;
    const std::string test = folder.Write("рычаги.q", kFigureTest);
    const std::string gift = folder.File("рычаги.gift");
    // A picture that is not there is named.
    const ToolRun missing = RunTool({"export", "--format", "gift", test, gift});
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_NE(missing.err.find(":7: замечание: картинка «images/lever.png» не читается и не "
                               "вкладывается\n"),
              std::string::npos)
        << missing.err;
    // GIFT carries no pictures: each is named once, and keeps its path.
    std::filesystem::create_directory(folder.File("images"));
    testing::WriteBytes(folder.File("images/lever.png"), "lever");
    testing::WriteBytes(folder.File("images/axis.png"), "axis");
    const ToolRun exported = RunTool({"export", "--format", "gift", test, gift});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Count(exported.err, "не вкладывается"), 0) << exported.err;
    EXPECT_EQ(Count(exported.err, "замечание: картинка «images/lever.png» в GIFT не переносится"),
              1)
        << exported.err;
    EXPECT_EQ(Count(exported.err, "замечание: картинка «images/axis.png» в GIFT не переносится"),
              1);
    const std::string bank = ReadBytes(gift);
    EXPECT_NE(bank.find("$CATEGORY: Рычаги 1//2\n"), std::string::npos) << bank;
    EXPECT_NE(bank.find("\t=&\\#37;50% скидка\n"), std::string::npos) << bank;
    EXPECT_NE(bank.find("\t~там #Нет\\: можно skip и score не читать\n"), std::string::npos)
        << bank;
    EXPECT_NE(bank.find("\t####Плечо &gt; 0, &quot;всегда&quot;\n"), std::string::npos) << bank;
    EXPECT_NE(
        bank.find("[html]<p>Рычаг\\: <img src\\=\"images/lever.png\" alt\\=\"рычаг\"></p>\n\n"),
        std::string::npos)
        << bank;

    const std::string back = folder.File("назад.q");
    const ToolRun imported = RunTool({"import", gift, back});
    EXPECT_EQ(imported.status, 0) << imported.err;
    const std::string markup = ReadBytes(back);
    EXPECT_NE(markup.find("<answer score=\"1\">&#37;50% скидка"), std::string::npos) << markup;
}

TEST(ExchangeCommandsTest, APictureThatIsNoFileIsNamedAndNeverWaitedFor) {
    TempFolder folder;
    const std::string test = folder.Write("рычаги.q", kFigureTest);
    std::filesystem::create_directory(folder.File("images"));
    ASSERT_EQ(::mkfifo(folder.File("images/lever.png").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("images/axis.png"));
    const ToolRun exported =
        RunTool({"export", "--format", "moodle-xml", test, folder.File("рычаги.xml")});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Count(exported.err, "не читается и не вкладывается"), 2) << exported.err;
    EXPECT_EQ(Count(ReadBytes(folder.File("рычаги.xml")), "<file "), 0);
}

TEST(ExchangeCommandsTest, EncodedTestIsExportedOnlyForItsPassword) {
    TempFolder folder;
    const std::string gift = folder.File("history.gift");
    const ToolRun wrong =
        RunTool({"export", "--format", "gift", "--password-stdin", kSample, gift}, "wrong\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Неверный пароль\n");
    EXPECT_FALSE(FileExists(gift));

    const ToolRun right =
        RunTool({"export", "--format", "gift", "--password-stdin", kSample, gift}, "istoriya\n");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(right.err.find("замечание: оценки теста"), std::string::npos) << right.err;
    const std::string bank = ReadBytes(gift);
    EXPECT_NE(bank.find("// История России"), std::string::npos) << bank;
    EXPECT_NE(bank.find("\t="), std::string::npos);

    // The bank comes back as a test that asks the same questions.
    const std::string xml = folder.File("history.xml");
    EXPECT_EQ(RunTool({"export", "--format", "moodle-xml", "--password-stdin", kSample, xml},
                      "istoriya\n")
                  .status,
              0);
    EXPECT_EQ(RunTool({"import", xml, folder.File("back.q")}).status, 0);
    EXPECT_EQ(RunTool({"check", folder.File("back.q")}).status, 0)
        << RunTool({"check", folder.File("back.q")}).out;
}

TEST(ExchangeCommandsTest, SealedTestIsExportedOnlyForItsPassword) {
    TempFolder folder;
    const std::string test =
        folder.Write("sealed.q",
                     "<html><head><title>T</title></head><mark score=\"0\">2</mark><body>\n"
                     "<division><question>Half?<answer score=\"1\">1/2<answer score=\"0\">1/3"
                     "</division></body></html>");
    ASSERT_EQ(RunTool({"encrypt", "--strong", "--password-stdin", test, test}, "secret\n").status,
              0);
    const std::string gift = folder.File("bank.gift");
    const ToolRun wrong =
        RunTool({"export", "--format", "gift", "--password-stdin", test, gift}, "wrong\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Неверный пароль\n");
    EXPECT_FALSE(FileExists(gift));

    const ToolRun right =
        RunTool({"export", "--format", "gift", "--password-stdin", test, gift}, "secret\n");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_NE(ReadBytes(gift).find("Half?"), std::string::npos) << ReadBytes(gift);
}

}  // namespace
}  // namespace ardo
