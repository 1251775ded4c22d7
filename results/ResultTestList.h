#pragma once

#include <string>
#include <vector>

#include "results/ResultEvent.h"

namespace ardo {

class ResultRowStore;

// One test that finished results name, as a list to choose a test from shows it.
struct ResultTest {
    std::string title;
    std::string fileName;  // the name of its file, without the folders
    // Another test of the list has the same title: the list names the file as well.
    bool titleShared = false;
};

// The tests the finished results name, each once (as ResultAnalysis::TestKey tells them
// apart), in the order they first appear.
class ResultTestList {
public:
    static std::vector<ResultTest> Of(const std::vector<ResultEvent>& events);
    static std::vector<ResultTest> Of(const ResultRowStore& rows);
};

}  // namespace ardo
