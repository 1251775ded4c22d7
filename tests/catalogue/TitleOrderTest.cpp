#include "catalogue/TitleOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "text/Cp1251.h"

namespace ardo {
namespace {

std::vector<std::size_t> OrderOf(const std::vector<std::string>& titles) {
    TitleOrder order;
    for (const std::string& title : titles) order.Add(title);
    return order.Take();
}

// The order that comparing titles one by one gives.
std::vector<std::size_t> ComparedOrder(const std::vector<std::string>& titles) {
    std::vector<std::size_t> order(titles.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&titles](std::size_t a, std::size_t b) {
        return TitleOrder::Less(titles[a], titles[b]);
    });
    return order;
}

// The rules, with titles shorter and longer than the eight bytes a key's head holds: case
// ignored and equal titles in the order given, Latin before Cyrillic, "Ё" between "Е" and
// "Ж", a title before the longer titles it begins.
TEST(TitleOrderTest, SortsByTheRulesOfTheList) {
    const std::vector<std::string> titles = {
        Utf8ToCp1251("Жук"),
        Utf8ToCp1251("ёж"),
        Utf8ToCp1251("Ель"),
        Utf8ToCp1251("физика 9 класс"),
        Utf8ToCp1251("Физика"),
        Utf8ToCp1251("ФИЗИКА 9 КЛАСС"),
        "zebra",
        "",
        "Algebra and geometry, 7",
        "algebra AND geometry, 7",
        "Algebra and geometry",
        Utf8ToCp1251("апельсин"),
        std::string("a\0b", 3),
        "a",
    };
    const std::vector<std::size_t> expected = {7, 13, 12, 10, 8, 9, 6, 11, 2, 1, 0, 4, 3, 5};
    EXPECT_EQ(OrderOf(titles), expected);
    EXPECT_EQ(ComparedOrder(titles), expected);
}

// Thousands of titles of every byte, many of them equal, beginning one another or alike
// beyond the sixteen bytes of a key's head, so that runs are sorted and merged many times
// over: the order is the one of comparing the titles one by one.
TEST(TitleOrderTest, ManyTitlesSortAsComparedOneByOne) {
    const std::string shared = Utf8ToCp1251("Контрольная работа ");
    std::mt19937 random(7);
    std::vector<std::string> titles;
    for (int n = 0; n < 5000; ++n) {
        // Half of them begin with part of a phrase, up to its whole.
        std::string title = n % 2 == 0 ? shared.substr(0, random() % (shared.size() + 1)) : "";
        const int length = static_cast<int>(random() % 12);
        // A small alphabet for most bytes, so that titles share long beginnings.
        for (int k = 0; k < length; ++k) {
            const unsigned pick = static_cast<unsigned>(random());
            title += static_cast<char>(pick % 4 == 0 ? pick >> 8
                                                     : "aAbB\xE0\xC0\xE5\xA8\xB8 "[pick % 10]);
        }
        titles.push_back(title);
        if (n % 9 == 0) titles.push_back(title);  // an equal title later on
    }
    EXPECT_EQ(OrderOf(titles), ComparedOrder(titles));
}

TEST(TitleOrderTest, TakeLeavesTheOrderEmpty) {
    TitleOrder order;
    order.Add("b");
    order.Add("a");
    EXPECT_EQ(order.Take(), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(order.Count(), 0u);
    EXPECT_TRUE(order.Take().empty());
    order.Add("c");
    EXPECT_EQ(order.Take(), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace ardo
