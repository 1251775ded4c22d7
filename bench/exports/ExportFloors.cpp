// What scripts/bench measures the exports against, and the file they read:
//
//     export_floors results-file ROWS PATH   writes a results file of ROWS finished results
//     export_floors minimal-xlsx ROWS PATH   writes the cells of ROWS such results to a
//                                            workbook in libxlsxwriter's constant-memory mode,
//                                            with nothing read and nothing computed: the least
//                                            a workbook of those rows costs

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "results/ResultsFile.h"
#include "tests/support/ResultSamples.h"

namespace {

using namespace ardo;

constexpr int kTests = 5;
constexpr int kQuestions = 10;

int WriteResultsFile(int rows, const char* path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ResultsFile::FileHead();
    for (int row = 0; row < rows; ++row)
        out << ResultsFile::Row(test::ClassResult(row, kTests, kQuestions));
    return out.flush() ? EXIT_SUCCESS : EXIT_FAILURE;
}

// A sheet per test with a heading row and the result rows under it: the cells of the
// export's sheets, without their summary and item analysis.
int WriteMinimalWorkbook(int rows, const char* path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (book == nullptr) return EXIT_FAILURE;
    lxw_format* integer = workbook_add_format(book);
    format_set_num_format(integer, "0");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "dd.mm.yyyy hh:mm");
    lxw_datetime when{2026, 3, 14, 9, 5, 0};
    lxw_worksheet* sheets[kTests];
    lxw_row_t next[kTests];
    for (int t = 0; t < kTests; ++t) {
        sheets[t] = workbook_add_worksheet(book, nullptr);
        for (lxw_col_t c = 0; c < 9 + kQuestions; ++c) {
            worksheet_write_string(sheets[t], 0, c, "Заголовок", nullptr);
        }
        next[t] = 1;
    }
    // The cells of ClassResult's rows, made here without an event (nor its id).
    for (int row = 0; row < rows; ++row) {
        lxw_worksheet* sheet = sheets[row % kTests];
        const lxw_row_t r = next[row % kTests]++;
        const std::string name = "Ученик " + std::to_string(row);
        const std::string computer = "class-7-" + std::to_string(row % 30);
        int points = 0;
        int maximum = 0;
        for (int q = 1; q <= kQuestions; ++q) {
            const int most = q % 2 + 1;
            const int got = (row + q) % 3 == 0 ? 0 : most;
            worksheet_write_number(sheet, r, static_cast<lxw_col_t>(8 + q), got, integer);
            points += got;
            maximum += most;
        }
        const double percent = points * 100.0 / maximum;
        worksheet_write_datetime(sheet, r, 0, &when, time);
        worksheet_write_string(sheet, r, 1, name.c_str(), nullptr);
        worksheet_write_string(sheet, r, 2, computer.c_str(), nullptr);
        worksheet_write_number(sheet, r, 3, points, integer);
        worksheet_write_number(sheet, r, 4, maximum, integer);
        worksheet_write_number(sheet, r, 5, percent, integer);
        worksheet_write_string(sheet, r, 6, percent >= 80 ? "5 (отлично)" : "4 (хорошо)", nullptr);
        worksheet_write_number(sheet, r, 7, 0, integer);
        worksheet_write_number(sheet, r, 8, 0, integer);
    }
    return workbook_close(book) == LXW_NO_ERROR ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: export_floors results-file|minimal-xlsx ROWS PATH\n");
        return 2;
    }
    const std::string_view what = argv[1];
    const int rows = std::atoi(argv[2]);
    if (what == "results-file") return WriteResultsFile(rows, argv[3]);
    if (what == "minimal-xlsx") return WriteMinimalWorkbook(rows, argv[3]);
    return 2;
}
