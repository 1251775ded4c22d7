#include "authoring/FindingReport.h"

#include <algorithm>

#include "text/JsonText.h"

namespace ardo {

namespace {

std::string_view SeverityName(Finding::Severity severity) {
    switch (severity) {
        case Finding::Severity::Error:
            return "error";
        case Finding::Severity::Warning:
            return "warning";
        case Finding::Severity::Note:
            return "note";
    }
    return "error";
}

}  // namespace

int CountFindings(const Findings& findings, Finding::Severity severity) {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(),
                      [severity](const Finding& f) { return f.severity == severity; }));
}

std::string_view SeverityWord(Finding::Severity severity) {
    switch (severity) {
        case Finding::Severity::Error:
            return "ошибка";
        case Finding::Severity::Warning:
            return "предупреждение";
        case Finding::Severity::Note:
            return "замечание";
    }
    return "ошибка";
}

std::string FindingLine(const Finding& finding) {
    return finding.file + ':' + std::to_string(finding.line) + ':' +
           std::to_string(finding.column) + ": " + std::string(SeverityWord(finding.severity)) +
           ": " + finding.message;
}

std::string FindingsSummary(const Findings& findings, int files) {
    return "Проверено файлов: " + std::to_string(files) +
           "; ошибок: " + std::to_string(CountFindings(findings, Finding::Severity::Error)) +
           ", предупреждений: " +
           std::to_string(CountFindings(findings, Finding::Severity::Warning)) +
           ", замечаний: " + std::to_string(CountFindings(findings, Finding::Severity::Note)) + ".";
}

std::string FindingsJson(const Findings& findings) {
    std::string out = "{\"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"file\": " + JsonString(f.file) + ", \"line\": " + std::to_string(f.line) +
               ", \"column\": " + std::to_string(f.column) + ", \"severity\": \"" +
               std::string(SeverityName(f.severity)) + "\", \"code\": " + JsonString(f.code) +
               ", \"message\": " + JsonString(f.message) + "}";
    }
    out += findings.empty() ? "]" : "\n]";
    out += ", \"errors\": " + std::to_string(CountFindings(findings, Finding::Severity::Error));
    out += ", \"warnings\": " + std::to_string(CountFindings(findings, Finding::Severity::Warning));
    out += ", \"notes\": " + std::to_string(CountFindings(findings, Finding::Severity::Note));
    return out + "}\n";
}

int CheckStatus(const Findings& findings) {
    if (CountFindings(findings, Finding::Severity::Error) > 0) return 2;
    return CountFindings(findings, Finding::Severity::Warning) > 0 ? 1 : 0;
}

}  // namespace ardo
