#pragma once

#include <xlsxwriter.h>

#include <string>

#include "platform/LibraryFunctions.h"

namespace ardo {

// The functions this program calls, under the library's own names. A call of a new one
// means a line here and one in the .cpp.
struct XlsxwriterFunctions {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_rotation) format_set_rotation = nullptr;
    decltype(&::format_set_indent) format_set_indent = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_row) worksheet_set_row = nullptr;
    decltype(&::worksheet_set_paper) worksheet_set_paper = nullptr;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape = nullptr;
    decltype(&::worksheet_set_margins) worksheet_set_margins = nullptr;
    decltype(&::worksheet_fit_to_pages) worksheet_fit_to_pages = nullptr;
    decltype(&::worksheet_repeat_rows) worksheet_repeat_rows = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_set_header) worksheet_set_header = nullptr;
    decltype(&::worksheet_set_footer) worksheet_set_footer = nullptr;
    decltype(&::worksheet_autofilter) worksheet_autofilter = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;

    void FindIn(const SharedLibrary& library, std::string& missing);
};

// libxlsxwriter, opened (SharedLibrary) when a workbook is first written rather than
// linked: it needs OpenSSL's libcrypto, and loading the two at every start would delay the
// start dialog and the first test page of a program that exports only now and then.
class XlsxwriterLibrary : public LibraryFunctions<XlsxwriterFunctions> {
public:
    // The soname of the libxlsxwriter this program is built against (Debian's package
    // libxlsxwriter4).
    static constexpr const char* kSoname = "libxlsxwriter.so.4";

    // The program's libxlsxwriter, opened by the first call (from any thread; later calls
    // wait for it and share it).
    static const XlsxwriterLibrary& Shared();

    // Opens the library of that soname (Loaded(), Error()).
    explicit XlsxwriterLibrary(const char* soname)
        : LibraryFunctions(soname, "записи XLSX", "libxlsxwriter4") {}
};

}  // namespace ardo
