// The readers of the exchange formats on small fixtures with their edges, and the round
// trips through a test.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/AikenFormat.h"
#include "authoring/FindingReport.h"
#include "authoring/GiftFormat.h"
#include "authoring/MoodleXmlFormat.h"
#include "authoring/QuizMarkup.h"
#include "authoring/TestChecker.h"
#include "documents/TestSource.h"
#include "tests/support/TempFolder.h"
#include "text/Cp1251.h"

namespace ardo {
namespace {

std::string KindLetter(QuizQuestion::Kind kind) {
    switch (kind) {
        case QuizQuestion::Kind::Single:
            return "S ";
        case QuizQuestion::Kind::Multiple:
            return "M ";
        case QuizQuestion::Kind::Description:
            return "D ";
        case QuizQuestion::Kind::ShortAnswer:
            return "T ";
        case QuizQuestion::Kind::Numerical:
            return "N ";
        case QuizQuestion::Kind::Matching:
            return "P ";
        case QuizQuestion::Kind::Ordering:
            return "O ";
    }
    return "? ";
}

// A reading in one line per question: "S name: text | 100 a #feedback | 0 b #### feedback",
// the letter telling the kind (S one choice, M several, T short answer, N numerical with
// "±tolerance", P matching with "left -> right", O ordering), "D text" for a description, "[mark
// 2]" for a mark other than 1, categories as "# name", notes as "note N: text", malformed items as
// "fault N: text", the error as "error N: text".
std::string Describe(const QuizReading& reading) {
    std::string out;
    if (reading.error) {
        return "error " + std::to_string(reading.error->line) + ": " + reading.error->message;
    }
    for (const QuizCategory& category : reading.quiz.categories) {
        if (!category.name.empty()) out += "# " + category.name + "\n";
        for (const QuizQuestion& q : category.questions) {
            out += KindLetter(q.kind);
            if (q.mark != 1) out += "[mark " + std::to_string(q.mark).substr(0, 4) + "] ";
            if (!q.name.empty()) out += q.name + ": ";
            out += q.text;
            for (const QuizAnswer& a : q.answers) {
                char fraction[16];
                std::snprintf(fraction, sizeof fraction, "%g", a.fraction);
                out += std::string(" | ") + fraction + " " + a.text;
                if (a.tolerance != 0) out += " ±" + std::to_string(a.tolerance).substr(0, 6);
                if (q.kind == QuizQuestion::Kind::Matching) out += " -> " + a.match;
                if (!a.feedback.empty()) out += " #" + a.feedback;
            }
            if (!q.feedback.empty()) out += " #### " + q.feedback;
            out += "\n";
        }
    }
    for (const QuizNote& note : reading.notes) {
        out += "note " + std::to_string(note.line) + ": " + note.message + "\n";
    }
    for (const QuizNote& fault : reading.faults) {
        out += "fault " + std::to_string(fault.line) + ": " + fault.message + "\n";
    }
    return out;
}

struct FormatCase {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(QuizFormatsTest, GiftFixtures) {
    const std::string categories =
        "$CATEGORY: $course$/top/Алгебра\n\nQ {=a ~b}\n\n$CATEGORY: Геометрия\n\nR {=c ~d}";
    const FormatCase cases[] = {
        {"name, comment, feedback", "// a comment\n::N1::Сколько? {=два #верно ~три}",
         "S N1: Сколько? | 100 два #верно | 0 три\n"},
        {"escapes", R"(Q \{ \} \~ \= \# \: \\ x {=a\~b ~c\=d})",
         "S Q { } ~ = # : \\ x | 100 a~b | 0 c=d\n"},
        {"escaped backslash before an answer", R"(Q {=a\\~b})", "S Q | 100 a\\ | 0 b\n"},
        {"multi-line items, several blank lines",
         "Line 1\nLine 2 {\n  =a\n  ~b\n}\n\n\n\nR {=c ~d}\n",
         "S Line 1\nLine 2 | 100 a | 0 b\nS R | 100 c | 0 d\n"},
        {"CRLF and byte order mark", "\xEF\xBB\xBFQ {=a ~b}\r\n\r\nR {=c ~d}\r\n",
         "S Q | 100 a | 0 b\nS R | 100 c | 0 d\n"},
        {"Windows-1251 file", std::string("Вопрос {=да ~нет}"_cp1251),
         "S Вопрос | 100 да | 0 нет\n"},
        {"categories", categories,
         "# $course$/top/Алгебра\nS Q | 100 a | 0 b\n# Геометрия\nS R | 100 c | 0 d\n"},
        {"weights", "Q {~%50%a ~%50%b ~%-100%c}\n\nR {=a ~%25%b ~%-50%c}",
         "M Q | 50 a | 50 b | -100 c\nS R | 100 a | 25 b | -50 c\n"},
        {"true and false", "Земля круглая {T}\n\nЛуна квадратная {FALSE#нет}",
         "S Земля круглая | 100 Верно | 0 Неверно\nS Луна квадратная | 0 Верно #нет | 100 "
         "Неверно\n"},
        {"true and false with both feedbacks: for a wrong choice, for the right one",
         "Q {T#нет#да}", "S Q | 100 Верно #да | 0 Неверно #нет\n"},
        {"markers cut from answers and feedback too, general feedback",
         "[plain]Цвет неба? {=[plain]blue #[plain]да ~red ####[plain]a < b}",
         "S Цвет неба? | 100 blue #да | 0 red #### a &lt; b\n"},
        {"an \"=\" inside a feedback starts an answer, as Moodle reads it: noted",
         "2+2? {=4 #2+2=4 ~5}\n\nQ {=a #x = y ~b}\n\nR {~b #нет =a #да}",
         "S R | 0 b #нет | 100 a #да\n"
         "note 1: «=» после отзыва начинает новый верный ответ «4», так читает и Moodle; если "
         "«=» — часть отзыва, напишите «\\=»\n"
         "note 1: вопрос с несколькими «=» пропущен: в вопросе с одним ответом верный ответ "
         "один\n"
         "note 3: «=» после отзыва начинает новый верный ответ «y», так читает и Moodle; если "
         "«=» — часть отзыва, напишите «\\=»\n"
         "note 3: вопрос с несколькими «=» пропущен: в вопросе с одним ответом верный ответ "
         "один\n"},
        {"missing word", "Москва — {=столица ~деревня} России.",
         "S Москва — _____ России. | 100 столица | 0 деревня\n"},
        {"plain text is escaped, HTML kept",
         "[plain]2 < 3 {=да ~нет}\n\n[html]<b>Жирный</b> {=да ~нет}",
         "S 2 &lt; 3 | 100 да | 0 нет\nS <b>Жирный</b> | 100 да | 0 нет\n"},
        {"kinds of their own, an essay left out, by line",
         "Описание без ответов\n\nQ {=a -> 1 =b -> 2}\n\nЧисло? {#3:1}\n\nКратко {=да}\n\nЭссе "
         "{}\n\nR {=a ~b}",
         "D Описание без ответов\nP Q | 100 a -> 1 | 100 b -> 2\nN Число? | 100 3 ±1.0000\n"
         "T Кратко | 100 да\nS R | 100 a | 0 b\nnote 9: вопрос-эссе пропущен\n"},
        {"unclosed answers", "Q {=a ~b}\n\n// c\nR {=a\n~b\n",
         "S Q | 100 a | 0 b\nfault 4: блок ответов «{» не закрыт знаком «}»\n"},
        {"no right answer", "Q {=a ~b}\n\nR {~a ~b}",
         "S Q | 100 a | 0 b\nfault 3: у вопроса нет верного ответа («=» или вес больше 0)\n"},
        {"bad answer line", "Q {\nda\n}",
         "fault 1: ответ должен начинаться с «=» (верный) или «~» (другой)\n"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Describe(GiftFormat::Read(c.input)), c.expected) << c.what;
    }
    EXPECT_EQ(GiftFormat::Read(categories).quiz.title, "Алгебра");
    // Categories of one test: named as the path they share.
    EXPECT_EQ(GiftFormat::Read("$CATEGORY: Дроби/Раздел 1\n\nQ {=a ~b}\n\n"
                               "$CATEGORY: Дроби/Раздел 2\n\nR {=a ~b}")
                  .quiz.title,
              "Дроби");
}

TEST(QuizFormatsTest, AikenFixtures) {
    const FormatCase cases[] = {
        {"one question", "Столица Франции?\nA. Лион\nB) Париж\nANSWER: B\n",
         "S Столица Франции? | 0 Лион | 100 Париж\n"},
        {"blank lines, CRLF, byte order mark",
         "\xEF\xBB\xBFQ1\r\n\r\nA. a\r\n\r\nB. b\r\nANSWER: A\r\nQ2\r\nA. c\r\nB. d\r\nANSWER: B",
         "S Q1 | 100 a | 0 b\nS Q2 | 0 c | 100 d\n"},
        {"Windows-1251 file", std::string("Вопрос\nA. да\nB. нет\nANSWER: A"_cp1251),
         "S Вопрос | 100 да | 0 нет\n"},
        {"text is plain", "2 < 3 & 4 > 1?\nA. <да>\nB. нет\nANSWER: A",
         "S 2 &lt; 3 &amp; 4 &gt; 1? | 100 &lt;да&gt; | 0 нет\n"},
        {"question over two lines", "Первая строка\nвторая строка\nA. a\nB. b\nANSWER: B",
         "S Первая строка<br>\nвторая строка | 0 a | 100 b\n"},
        {"missing answer at the end", "Q1\nA. a\nB. b\nANSWER: A\n\nQ2\nA. a\nB. b\n",
         "S Q1 | 100 a | 0 b\nfault 6: у вопроса нет строки «ANSWER: буква» после вариантов\n"},
        {"missing answer before the next question", "Q1\nA. a\nB. b\nQ2\nA. c\nANSWER: A",
         "S Q2 | 100 c\nfault 1: у вопроса нет строки «ANSWER: буква» после вариантов "
         "(следующая строка 4 не вариант ответа «A. текст»)\n"},
        {"answer names no option", "Q\nA. a\nB. b\nANSWER: C",
         "fault 4: в ANSWER должна стоять буква одного из вариантов (AB)\n"},
        {"answer without options", "Q\nANSWER: A", "fault 2: строка ANSWER без вариантов ответа\n"},
        {"option without question", "A. a\nB. b\nANSWER: A",
         "fault 1: вариант ответа без вопроса\n"},
        {"a bad question between good ones: they are kept, it is named",
         "Q1\nA. a\nB. b\nANSWER: A\n\nQ2\nA. a\nA. b\nANSWER: A\n\nQ3\nA)x\nB)y\nANSWER: B",
         "S Q1 | 100 a | 0 b\nS Q3 | 0 x | 100 y\nfault 8: вариант A повторяется\n"},
        {"a point needs a blank to make an option", "A.S. Пушкин?\nA. стихи\nB. нет\nANSWER: A",
         "S A.S. Пушкин? | 100 стихи | 0 нет\n"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Describe(AikenFormat::Read(c.input)), c.expected) << c.what;
    }
}

const std::string kMoodleXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="category"><category><text>$course$/top/Физика 7</text></category></question>
  <question type="multichoice">
    <name><text>Сила</text></name>
    <questiontext format="html"><text><![CDATA[<p>Единица силы?</p>]]></text></questiontext>
    <single>true</single>
    <answer fraction="100" format="html"><text>ньютон</text></answer>
    <answer fraction="0" format="html"><text>джоуль</text></answer>
  </question>
  <question type="shortanswer">
    <name><text>Кратко</text></name>
  </question>
  <question type="multichoice">
    <name><text>Векторы</text></name>
    <questiontext format="plain_text"><text>a &lt; b</text></questiontext>
    <single>false</single>
    <answer fraction="50"><text>скорость</text></answer>
    <answer fraction="50"><text>сила</text></answer>
    <answer fraction="-100"><text>масса</text></answer>
  </question>
  <question type="truefalse">
    <name><text>Т</text></name>
    <questiontext format="html"><text>Вода кипит при 100 °C</text></questiontext>
    <answer fraction="100"><text>true</text></answer>
    <answer fraction="0"><text>false</text></answer>
  </question>
</quiz>
)";

TEST(QuizFormatsTest, MoodleXmlFixtures) {
    const QuizReading reading = MoodleXmlFormat::Read(kMoodleXml);
    EXPECT_EQ(reading.quiz.title, "Физика 7");
    EXPECT_EQ(Describe(reading),
              "# $course$/top/Физика 7\n"
              "S Сила: <p>Единица силы?</p> | 100 ньютон | 0 джоуль\n"
              "M Векторы: a &lt; b | 50 скорость | 50 сила | -100 масса\n"
              "S Т: Вода кипит при 100 °C | 100 Верно | 0 Неверно\n"
              "fault 11: у вопроса нет ни одного элемента <answer>\n");
    EXPECT_EQ(Describe(MoodleXmlFormat::Read("<quiz>\n<question type=\"multichoice\">\n</quiz>")),
              "error 3: файл не читается как XML: Start-end tags mismatch");
    EXPECT_EQ(Describe(MoodleXmlFormat::Read("<?xml version=\"1.0\"?><questions/>")),
              "error 1: в файле нет элемента <quiz>: это не Moodle XML");

    // Pictures that cannot be had are named; the question stays.
    const QuizReading pictures = MoodleXmlFormat::Read(
        "<quiz><question type=\"multichoice\"><questiontext format=\"html\">"
        "<text>&lt;img src=\"@@PLUGINFILE@@/gone.png\"&gt;</text>"
        "<file name=\"bad.png\" path=\"/\" encoding=\"base64\">!!!</file></questiontext>"
        "<image>old.gif</image><defaultgrade>0.5</defaultgrade>"
        "<answer fraction=\"100\"><text>a</text></answer>"
        "<answer fraction=\"0\"><text>b</text></answer></question></quiz>");
    EXPECT_EQ(Describe(pictures),
              "S [mark 0.50] <img src=\"@@PLUGINFILE@@/gone.png\"> | 100 a | 0 b\n"
              "note 1: файл «bad.png» вопроса не читается как Base64 и пропущен\n"
              "note 1: картинка «old.gif» не вложена в файл и не переносится\n"
              "note 1: картинки «gone.png», на которую ссылается текст, в файле нет\n");
    std::vector<QuizNote> notes;
    QuizMarkup::WriteTest(pictures.quiz, "T", "j.htm", "t-images", notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "оценка вопроса 0.5 не целая: баллы его ответов умножены на 2");
}

TEST(QuizFormatsTest, FractionsBecomeScoresAndBack) {
    Quiz quiz;
    quiz.categories.push_back({"Раздел", {}});
    const auto add = [&quiz](QuizQuestion::Kind kind, std::vector<double> fractions) {
        QuizQuestion q;
        q.kind = kind;
        q.text = "Q" + std::to_string(quiz.categories[0].questions.size() + 1);
        for (const double f : fractions) q.answers.push_back({"a", f, {}});
        quiz.categories[0].questions.push_back(q);
    };
    using Kind = QuizQuestion::Kind;
    add(Kind::Single, {100, 0, 0});
    add(Kind::Single, {100, 50, -50});
    add(Kind::Multiple, {50, 50, -100});
    add(Kind::Multiple, {33.33333, 33.33333, 33.33333, -100});
    add(Kind::Multiple, {50, 50, 0});  // wrong answer free: it is given a cost
    add(Kind::Single, {0, 0});         // no right answer: left out
    add(Kind::Multiple, {50, 50});     // all right: left out
    std::vector<QuizNote> notes;
    const std::string test = QuizMarkup::WriteTest(quiz, "T", "j.htm", "j-images", notes);
    const auto scores = [&test](const std::string& question) {
        std::istringstream lines(test.substr(test.find(">" + question + "\n")));
        std::string line;
        std::string list;
        std::getline(lines, line);  // the question's own line
        while (std::getline(lines, line) && line.starts_with("<answer score=\"")) {
            list += line.substr(15, line.find('"', 15) - 15) + " ";
        }
        return list;
    };
    EXPECT_EQ(scores("Q1"), "1 0 0 ");
    EXPECT_EQ(scores("Q2"), "2 1 -1 ");
    EXPECT_EQ(scores("Q3"), "1 1 -2 ");
    EXPECT_EQ(scores("Q4"), "1 1 1 -3 ");
    EXPECT_EQ(scores("Q5"), "1 1 -1 ");
    EXPECT_EQ(test.find(">Q6"), std::string::npos);
    EXPECT_EQ(test.find(">Q7"), std::string::npos);
    EXPECT_NE(test.find("<division inquire=\"5\" category=\"Раздел\">"), std::string::npos);
    ASSERT_EQ(notes.size(), 3u);

    // Back from scores: the same ranking, as grades other systems accept.
    TestSource source;
    source.LoadMarkup(
        "<title>T</title><body><question>X<answer score=\"1\">x<division "
        "inquire=\"1\"><question>A<insert item=\"questionnumber\">"
        "<answer score=\"3\">x<answer score=\"1\">y<answer score=\"-3\">z"
        "<question type=\"CheckBox\">B<answer score=\"2\">x<answer score=\"1\">y"
        "<answer score=\"-1\">z<question>C<answer score=\"9\">x<answer score=\"4\">y"
        "<question skip>D<answer score=\"1\">x</division><division skip><question>E"
        "<answer score=\"1\">x</division></body>");
    const QuizReading back = QuizMarkup::ReadTest(source, "");
    EXPECT_EQ(Describe(back),
              "# T\n"
              "S A | 100 x | 33.3333 y | -100 z\n"
              "M B | 66.6667 x | 33.3333 y | -33.3333 z\n"
              "S [mark 2.00] C | 100 x | 40 y\n"
              "note 1: вопрос вне раздела не задаётся и не переносится\n"
              "note 1: элементы INSERT в тексте вопроса не переносятся\n"
              "note 1: оценка 4 ответа 2 (44.444 %) округлена до 40 %\n"
              "note 1: раздел задаёт 1 из 3 вопросов; переносятся все\n");
}

template <typename Format>
std::string Write(const Quiz& quiz);

template <>
std::string Write<GiftFormat>(const Quiz& quiz) {
    std::vector<QuizNote> notes;
    return GiftFormat::Write(quiz, notes);
}

template <>
std::string Write<MoodleXmlFormat>(const Quiz& quiz) {
    return MoodleXmlFormat::Write(quiz);
}

// Reads a bank, makes a test of it, reads the test back and writes the bank again.
template <typename Format>
void ExpectRoundTrip(std::string_view bank) {
    const QuizReading first = Format::Read(bank);
    ASSERT_FALSE(first.error) << first.error->message;
    std::vector<QuizNote> notes;
    TestSource test;
    test.LoadMarkup(QuizMarkup::WriteTest(first.quiz, "Тест", "j.htm", "j-images", notes));
    EXPECT_TRUE(notes.empty());
    const testing::TempFolder folder;
    const Findings findings = TestChecker().CheckSource(test, folder.File("t.q"), true);
    for (const Finding& f : findings) {
        EXPECT_EQ(f.severity, Finding::Severity::Note) << FindingLine(f);
    }
    const QuizReading back = QuizMarkup::ReadTest(test, "");
    QuizReading again = Format::Read(Write<Format>(back.quiz));
    again.notes.clear();
    QuizReading expected = first;
    expected.notes.clear();
    EXPECT_EQ(Describe(again), Describe(expected));
}

TEST(QuizFormatsTest, RoundTripsKeepEveryItemItsTextAndRightAnswers) {
    ExpectRoundTrip<GiftFormat>(
        "$CATEGORY: $course$/top/Алгебра\n\n::Корень::Чему равен √16? {=4 ~2 ~%-50%-4}\n\n"
        "Знаки \\{ \\} \\= \\~ \\# \\: {=a\\=b ~c}\n\n<b>Простые</b> числа {~%50%2 ~%50%3 "
        "~%-100%4}\n\n"
        "$CATEGORY: $course$/top/Геометрия\n\nДве строки\nтекста {=да ~нет}\n");
    std::string xml = kMoodleXml;
    xml.erase(xml.find("  <question type=\"shortanswer\">"),
              xml.find("  <question type=\"multichoice\">\n    <name><text>Векторы") -
                  xml.find("  <question type=\"shortanswer\">"));
    ExpectRoundTrip<MoodleXmlFormat>(xml);
}

std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(ARDO_FIXTURES) + "/exchange/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(QuizFormatsTest, TypedNumberedPairedAndOrderedQuestionsAreKept) {
    // Kept: 8 of the 10 items of the GIFT file (with its description), the essay noted
    // and the malformed number named.
    EXPECT_EQ(Describe(GiftFormat::Read(Fixture("new-types.gift"))),
              "# $course$/top/География\n"
              "T Столица: Столица Франции? | 100 Париж | 50 Paris #почти\n"
              "D Перед вопросами о реках: карта в атласе, с. 12.\n"
              "T Река _____ впадает в Каспийское море. | 100 Волга | 50 Итиль\n"
              "N Пи: Число π с точностью до сотых? | 100 3.14 ±0.0050\n"
              "N Сколько будет 7/2? | 100 3.5\n"
              "N В каком десятилетии распался СССР? Назовите любой его год: | 100 1995 ±5.0000\n"
              "N Петербург: В каком году основан Петербург? | 100 1703 #Верно | 50 1703 ±5.0000 "
              "#Почти\n"
              "P Столицы: Сопоставьте страну и столицу. | 100 Италия -> Рим | 100 Испания -> "
              "Мадрид | 100 Франция -> Париж | 0  -> Берлин\n"
              "note 30: вопрос-эссе пропущен\n"
              "fault 32: число «три» числового вопроса не прочитано: пишите 3.5, 3.5:0.1 (с "
              "допуском) или 3..4 (промежуток)\n");
    // Kept: 5 of the 7 questions of the XML file, the essay and the cloze named; a matching
    // question's pairs are drawn in a new order at each sitting anyway, so their shuffling
    // is no loss.
    EXPECT_EQ(Describe(MoodleXmlFormat::Read(Fixture("new-types.xml"))),
              "# $course$/top/Природа\n"
              "D Планеты земной группы.\n"
              "T [mark 2.00] Столица: Столица Франции? | 100 Париж #Верно | 100 Pari*\n"
              "N Скорость: Скорость звука в воздухе, м/с? | 100 340 ±10.000 | 50 340 ±40.000\n"
              "P Животные: Кто где живёт? | 100 Кит -> океан | 100 Верблюд -> пустыня | 0  -> "
              "ледник\n"
              "O Планеты: Расставьте планеты от Солнца. | 100 Меркурий | 100 Венера | 100 Земля\n"
              "note 10: в файле регистр букв ответа различается (usecase); в тесте ответ "
              "сравнивается без учёта регистра\n"
              "note 19: единицы измерения числового ответа (units) не переносятся: ученик вводит "
              "одно число\n"
              "note 44: вопрос типа «essay» пропущен\n"
              "note 48: вопрос типа «multianswer» пропущен\n");
}

TEST(QuizFormatsTest, AWeightBeforeAPairIsReadWithoutRunningPastTheAnswer) {
    // The arrow of "left -> right" stands after the weight: its place is looked for in
    // what is left of the answer once the weight is off (a fuzzer's find).
    const std::string notPairs =
        "fault 1: в вопросе на соответствие каждый ответ — пара «=слева -> справа»\n";
    EXPECT_EQ(Describe(GiftFormat::Read("Q {~%25%a->b ~%50%c->d}\n")), notPairs);
    EXPECT_EQ(Describe(GiftFormat::Read("Q {~%25%->}\n")), notPairs);
    EXPECT_EQ(Describe(GiftFormat::Read("Q {~%50%3 ~%-100%4 =a->b}\n")), notPairs);
    EXPECT_EQ(Describe(GiftFormat::Read("Q {=%1%x->}\n")), "P Q | 100 x -> \n");
}

TEST(QuizFormatsTest, RoundTripsOfTheTypedNumberedPairedAndOrderedQuestions) {
    std::string gift = Fixture("new-types.gift");
    gift.erase(gift.find("Опишите своё лето."));
    ExpectRoundTrip<GiftFormat>(gift);
    std::string xml = Fixture("new-types.xml");
    xml.erase(xml.find("  <question type=\"essay\">"),
              xml.find("</quiz>") - xml.find("  <question type=\"essay\">"));
    // A description comes back under a name of the writer's own.
    xml.erase(xml.find("  <question type=\"description\">"),
              xml.find("  <question type=\"shortanswer\">") -
                  xml.find("  <question type=\"description\">"));
    ExpectRoundTrip<MoodleXmlFormat>(xml);
}

}  // namespace
}  // namespace ardo
