#include <gtest/gtest.h>

#include <string>

#include "text/CaseFold.h"

namespace ardo {
namespace {

struct FoldCase_ {
    const char* what;
    std::string text;
    std::string folded;
};

TEST(CaseFoldTest, MakesTheCapitalsOfEveryAlphabetOfTheUsersSmall) {
    const FoldCase_ cases[] = {
        {"ASCII", "Ivanov IVAN 7-B", "ivanov ivan 7-b"},
        {"Russian", "ИВАНОВА Анна Сергеевна", "иванова анна сергеевна"},
        {"Ё and the letters around А to Я", "ЁЖИК Ѐ Џ Ѕ", "ёжик ѐ џ ѕ"},
        {"Ukrainian and Belarusian", "ҐЄЇІЎ", "ґєїіў"},
        {"Kazakh and Tatar pairs", "ҚҢӘӨҰҮҺ Ӂ Ӏ", "қңәөұүһ ӂ ӏ"},
        {"Latin-1, the multiplication sign stays", "ÀÉÎÕÜ × Þ ß", "àéîõü × þ ß"},
        {"Latin Extended-A, odd capitals too", "ĀČĽŁŃŠŽŸ İ", "āčľłńšžÿ i"},
        {"Greek, the final sigma with sigma", "ΑΒΓ ΆΈΏ ΣΟΦΟΣ σοφος", "αβγ άέώ σοφοσ σοφοσ"},
        {"small letters stay", "абв xyz ёж", "абв xyz ёж"},
        {"signs, digits and other scripts stay", "№ 5 — «тест» 漢字 😀", "№ 5 — «тест» 漢字 😀"},
        {"a malformed byte stays, the rest folds", "\xC0\xFF Я \xD0", "\xC0\xFF я \xD0"},
        {"empty", "", ""},
    };
    for (const FoldCase_& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.what;
}

}  // namespace
}  // namespace ardo
