// The scanning operations remember where their searches ended. These tests hold them to the
// plain searches they stand for: the same answers for every position, whatever order the
// questions come in, on texts full of the stray "<", unclosed tags and repeated names that
// the memory is there for.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "documents/Ascii.h"
#include "documents/TestSource.h"

namespace ardo {
namespace {

// The plain searches, one byte at a time from where they are asked to start.
class PlainScans {
public:
    explicit PlainScans(std::string text) : m_text(std::move(text)) {
        m_text += "\r\n";
        m_last = static_cast<int>(m_text.size()) - 1;
    }

    unsigned char At(int p) const {
        return p < 0 || p >= static_cast<int>(m_text.size())
                   ? 0
                   : static_cast<unsigned char>(m_text[static_cast<std::size_t>(p)]);
    }

    int NextTagStart(int p) const {
        if (p >= m_last) return -1;
        for (int i = p < -1 ? 0 : p + 1; i <= m_last; ++i) {
            if (At(i) == '<') return i;
        }
        return -1;
    }

    int TagEnd(int p) const {
        if (p < 0 || p > m_last) return -1;
        for (int i = p; i <= m_last; ++i) {
            if (At(i) == '>') return i + 1;
        }
        return -1;
    }

    // The name that begins at the first letter, "/" (or "!") after p, as TagKind reads it.
    int NameAfter(int p, bool bang) const {
        int q = p + 1;
        while (q <= m_last && !(IsAsciiLetter(At(q)) || At(q) == '/' || (bang && At(q) == '!'))) {
            ++q;
        }
        return q;
    }

    bool NameAt(int q, std::string_view name) const {
        for (std::size_t k = 0; k < name.size(); ++k) {
            const int position = q + static_cast<int>(k);
            if (position > m_last ||
                AsciiUpper(At(position)) != AsciiUpper(static_cast<unsigned char>(name[k]))) {
                return false;
            }
        }
        const int after = q + static_cast<int>(name.size());
        return after <= m_last && (IsAsciiSpace(At(after)) || At(after) == '>');
    }

    int FindTag(int start, std::string_view name) const {
        while (start >= 0 && start <= m_last) {
            const int q = NameAfter(start, false);
            if (q <= m_last && NameAt(q, name)) return start;
            start = NextTagStart(start);
        }
        return -1;
    }

    bool IsAnswerTag(int p) const {
        if (At(p) != '<') return false;
        const int q = NameAfter(p, true);
        return q <= m_last && NameAt(q, "answer");
    }

    int FindAttribute(int p, std::string_view name) const {
        if (At(p) != '<') return -2;
        const int e = TagEnd(p);
        int q = p;
        while (e != -1) {
            while (!IsAsciiSpace(At(q))) {
                if (++q > e) return 0;
            }
            while (IsAsciiSpace(At(q))) {
                if (++q > e) return 0;
            }
            std::size_t k = 0;
            while (k < name.size()) {
                if (q + static_cast<int>(k) >= e) return 0;
                if (At(q + static_cast<int>(k)) != static_cast<unsigned char>(name[k])) break;
                ++k;
            }
            const unsigned char after = At(q + static_cast<int>(k));
            if (k == name.size() && (after == ' ' || after == '=' || after == '>')) return q;
        }
        return 0;
    }

    std::string AttributeValue(int p, std::string_view name) const {
        const int end = TagEnd(p);
        const int position = FindAttribute(p, name);
        if (end == -1 || position <= 0) return {};
        int q = position + 1;
        while (IsAsciiLetter(At(q)) || IsAsciiDigit(At(q))) ++q;
        if (At(q) != '=') return {};
        const bool quoted = At(++q) == '"';
        if (quoted) ++q;
        std::string value;
        for (; q < end - 1; ++q) {
            if (quoted ? At(q) == '"' : At(q) == ' ') return value;
            value += static_cast<char>(At(q));
        }
        return {};
    }

    int Last() const { return m_last; }

private:
    std::string m_text;
    int m_last = 0;
};

constexpr std::string_view kNames[] = {"answer", "/division", "title", "mark"};
constexpr std::string_view kAttributes[] = {"score", "skip", "file"};

// Asks both the same questions at the positions given, in that order.
void ExpectSameAnswers(const std::string& text, const std::vector<int>& positions) {
    const PlainScans plain(text);
    TestSource source;
    source.LoadMarkup(text);
    for (const int p : positions) {
        SCOPED_TRACE("position " + std::to_string(p) + " of " + text.substr(0, 60));
        ASSERT_EQ(source.NextTagStart(p), plain.NextTagStart(p));
        ASSERT_EQ(source.TagEnd(p), plain.TagEnd(p));
        ASSERT_EQ(source.TagKind(p) == kTagAnswer, plain.IsAnswerTag(p));
        for (const std::string_view name : kNames) {
            ASSERT_EQ(source.FindTag(p, name), plain.FindTag(p, name)) << name;
        }
        for (const std::string_view name : kAttributes) {
            int found = -1;
            const bool has = source.FindAttribute(p, name, &found);
            const int expected = plain.FindAttribute(p, name);
            if (expected == -2) {
                ASSERT_FALSE(has) << name;
                ASSERT_EQ(found, -1) << name;  // not at a tag: out is left alone
            } else {
                ASSERT_EQ(has, expected > 0) << name;
                ASSERT_EQ(found, expected) << name;
            }
            ASSERT_EQ(source.AttributeValue(p, name), plain.AttributeValue(p, name)) << name;
        }
    }
}

std::vector<int> Forward(int last) {
    std::vector<int> positions;
    for (int p = -2; p <= last + 2; ++p) positions.push_back(p);
    return positions;
}

std::vector<int> Shuffled(int last, std::mt19937& random) {
    std::vector<int> positions = Forward(last);
    std::shuffle(positions.begin(), positions.end(), random);
    // And two sweeps taking turns, one behind the other.
    for (int p = 0; p <= last; ++p) {
        positions.push_back(p);
        positions.push_back(p / 2);
    }
    return positions;
}

TEST(LinearScanTest, HostileShapesGiveThePlainAnswers) {
    const std::vector<std::string> texts = {
        "<ANSWER" + std::string(300, '<'),
        std::string(200, '<') + "ANSWER score=1>",
        "<question>" + std::string(100, '<') + " <answer score=\"2\">x</division>",
        [] {
            std::string text;
            for (int i = 0; i < 60; ++i) text += "<ANSWER score=\"" + std::to_string(i);
            return text + "\">";
        }(),
        [] {
            std::string text;
            for (int i = 0; i < 60; ++i) text += "<answer ";
            return text + "skip score=7 file=\"a b\">";
        }(),
        [] {
            std::string text;
            for (int i = 0; i < 60; ++i) text += "<DIVISION skip><question>";
            return text;
        }(),
        "<title>" + std::string(100, '<') + "</title><MARK score=1>a</MARK>",
        "score=1 <  / answer\tscore=3 skip>< !-- x --><!-- a >",
    };
    std::mt19937 random(20);
    for (const std::string& text : texts) {
        const int last = static_cast<int>(text.size()) + 1;
        ExpectSameAnswers(text, Forward(last));
        ExpectSameAnswers(text, Shuffled(last, random));
    }
}

TEST(LinearScanTest, RandomTextsGiveThePlainAnswers) {
    // Pieces the scans react to, so that random texts are full of near misses.
    const std::vector<std::string_view> pieces = {
        "<",     ">", " ",    "\r\n",  "\t",   "=",    "\"",        "answer",   "ANSWER", "/",
        "title", "!", "skip", "score", "file", "mark", "/division", "division", "1",      "x"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
        const int last = static_cast<int>(text.size()) + 1;
        ExpectSameAnswers(text, round % 2 == 0 ? Forward(last) : Shuffled(last, random));
    }
}

TEST(LinearScanTest, AnotherTextForgetsWhatTheLastOneTaught) {
    TestSource source;
    source.LoadMarkup("<a><b><title>x</title>");
    EXPECT_EQ(source.FindTag(0, "title"), 6);
    EXPECT_EQ(source.TagEnd(1), 3);
    source.LoadMarkup("<title >y</title>");
    EXPECT_EQ(source.FindTag(0, "title"), 0);
    EXPECT_EQ(source.TagEnd(1), 8);
    EXPECT_EQ(source.TestTitle(), "y");
    source.Close();
    EXPECT_EQ(source.FindTag(0, "title"), -1);
    EXPECT_EQ(source.NextTagStart(-1), -1);
}

}  // namespace
}  // namespace ardo
