#pragma once

#include <string>
#include <string_view>

namespace ardo {

// The names that the pages and the program agree on. A page asks the program for something
// by navigating to the sentinel address with a query of form fields; the program cancels the
// navigation, writes its answer into the test's page file and has the window show that.

// The address that pages navigate to when they talk to the program. Its host can never
// resolve, and every navigation to it is cancelled before it starts.
inline constexpr char kSentinelUrl[] = "http://ardo.invalid/QQQQQ";
// What makes a navigation a request wherever it stands in the URL: the test page's form
// names only this as its action, which the engine resolves beside the page.
inline constexpr std::string_view kRequestMark = "QQQQQ";

// The fields of a request that are no answers.
inline constexpr std::string_view kActionField = "action";  // what the page asks for
inline constexpr std::string_view kFileField = "file";      // the test's path
inline constexpr std::string_view kNameField = "name";      // the test-taker's name
inline constexpr std::string_view kJournalField = "log";    // the journal named by the test
inline constexpr std::string_view kTemplateField = "res";   // the result template it names
inline constexpr std::string_view kListTypeField = "type";  // which question list

// The values of the action field.
inline constexpr std::string_view kStartTestAction = "StartTest";
inline constexpr std::string_view kReadyAction = "Ready";
inline constexpr std::string_view kShowLogAction = "ShowLog";
inline constexpr std::string_view kPrepareToListAction = "PrepareToList";
inline constexpr std::string_view kGetListAction = "GetList";
inline constexpr std::string_view kContinueAction = "Continue";

// The file every page of a test is written to and shown from: the test's path with ".htm"
// after it, beside the test, so that the page's relative addresses find the test's pictures.
inline std::string PageFilePath(std::string_view testPath) {
    return std::string(testPath) + ".htm";
}

// The names of the fields a test page sends for the question types beyond choices, page
// question k. A slot s is the s-th answer as the page shows it, in the order drawn for
// the sitting; which answer stands there travels as its token, never as its place in the
// test.
inline std::string TypedFieldName(int k) {
    return "Q" + std::to_string(k) + "T";
}
inline std::string SlotFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "I" + std::to_string(s);
}
inline std::string PlaceFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "P" + std::to_string(s);
}
inline std::string PairFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "M" + std::to_string(s);
}

}  // namespace ardo
