#include "results/XlsxwriterLibrary.h"

namespace ardo {

void XlsxwriterFunctions::FindIn(const SharedLibrary& library, std::string& missing) {
    // The name as written is the symbol looked up, so that the two cannot differ.
#define ARDO_FIND(name) library.Find(#name, name, missing)
    ARDO_FIND(workbook_new_opt);
    ARDO_FIND(workbook_add_worksheet);
    ARDO_FIND(workbook_add_format);
    ARDO_FIND(workbook_close);
    ARDO_FIND(format_set_bold);
    ARDO_FIND(format_set_text_wrap);
    ARDO_FIND(format_set_align);
    ARDO_FIND(format_set_num_format);
    ARDO_FIND(format_set_rotation);
    ARDO_FIND(format_set_indent);
    ARDO_FIND(worksheet_set_column);
    ARDO_FIND(worksheet_set_row);
    ARDO_FIND(worksheet_set_paper);
    ARDO_FIND(worksheet_set_landscape);
    ARDO_FIND(worksheet_set_margins);
    ARDO_FIND(worksheet_fit_to_pages);
    ARDO_FIND(worksheet_repeat_rows);
    ARDO_FIND(worksheet_freeze_panes);
    ARDO_FIND(worksheet_set_header);
    ARDO_FIND(worksheet_set_footer);
    ARDO_FIND(worksheet_autofilter);
    ARDO_FIND(worksheet_write_string);
    ARDO_FIND(worksheet_write_number);
    ARDO_FIND(worksheet_write_datetime);
#undef ARDO_FIND
}

const XlsxwriterLibrary& XlsxwriterLibrary::Shared() {
    static const XlsxwriterLibrary library(kSoname);
    return library;
}

}  // namespace ardo
