#include "assessment/UnreadableTestPage.h"

#include "documents/RequestProtocol.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"

namespace ardo {

void WriteUnreadableTestPage(std::ostream& out, const std::string& testPath,
                             const std::string& status) {
    out << "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>"
        << "Тест не открыт"_cp1251
        << "</title></head><body><p><b>"
        << "Не удалось открыть тест"_cp1251
        << "</b></p><p>" << HtmlEscape(Utf8ToCp1251(testPath)) << "</p><p>" << HtmlEscape(status)
        << "</p><p><a href=\"" << kSentinelUrl << "?action=Continue\">"
        << "Вернуться к выбору теста"_cp1251
        << "</a></p></body></html>";
}

}  // namespace ardo
