#include "results/ResultsSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_set>

#include "results/ParallelRowReader.h"
#include "results/ResultRowStore.h"
#include "results/ResultServer.h"
#include "results/ResultsReader.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

namespace fs = std::filesystem;

bool IsCsvName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// Whether the file starts with a results file's header: a byte order mark perhaps, then a
// first line that names the "id", "время" and "событие" columns.
bool HasResultsHeader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line)) return false;
    std::string header(WithoutByteOrderMark(line));
    std::erase(header, '"');
    return header.starts_with("id") && header.find("время") != std::string::npos &&
           header.find("событие") != std::string::npos;
}

// Keeps each event once, the first copy read, and puts them in time order (the times of
// one school share an offset, so the text orders them). What is sorted are the events'
// places by their times, not the events: each event then moves once, to its place.
void KeepEachOnce(std::vector<ResultEvent>& events) {
    std::vector<bool> keep(events.size());
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) keep[i] = seen.insert(events[i].id).second;
    }  // the views point into the events, which move now
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!keep[i]) continue;
        if (kept != i) events[kept] = std::move(events[i]);
        ++kept;
    }
    events.resize(kept);
    const auto earlier = [&events](std::size_t a, std::size_t b) {
        return events[a].time < events[b].time;
    };
    std::vector<std::size_t> order(events.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (std::is_sorted(order.begin(), order.end(), earlier)) return;
    std::stable_sort(order.begin(), order.end(), earlier);
    // order[k] is the event that belongs at k: each cycle of the permutation is followed
    // once, every event moving into the place its predecessor left.
    std::vector<bool> placed(events.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        ResultEvent held = std::move(events[start]);
        std::size_t at = start;
        while (true) {
            placed[at] = true;
            const std::size_t from = order[at];
            if (from == start) {
                events[at] = std::move(held);
                break;
            }
            events[at] = std::move(events[from]);
            at = from;
        }
    }
}

// Each file's size and time of change.
std::string FilesStamp(const std::vector<std::string>& files) {
    std::string stamp;
    for (const std::string& path : files) {
        std::error_code error;
        const auto size = fs::file_size(path, error);
        const auto changed = fs::last_write_time(path, error).time_since_epoch().count();
        stamp += path + '\n' + std::to_string(size) + ' ' + std::to_string(changed) + '\n';
    }
    return stamp;
}

}  // namespace

std::vector<std::string> ResultsSource::FindResultsFiles(const std::vector<std::string>& folders) {
    std::set<std::string> found;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                            error);
        for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (path.filename().string().starts_with(".")) {
                if (it->is_directory(error)) it.disable_recursion_pending();
                continue;
            }
            if (IsCsvName(path) && it->is_regular_file(error) && HasResultsHeader(path)) {
                found.insert(fs::weakly_canonical(path, error).string());
            }
        }
    }
    return {found.begin(), found.end()};
}

namespace {

// What both readings share: the files found and stamped, or the server asked for its
// stamp, and nothing read while the stamp is as lastStamp says. readFile reads one file
// (false when it does not open), readServer the server's events (false when it cannot).
template <typename ReadFile, typename ReadServer>
void ReadSource(const ResultsSource& source, const std::string& lastStamp,
                ResultsSource::Loaded& loaded, std::vector<std::string>& problems,
                const ReadFile& readFile, const ReadServer& readServer) {
    using Kind = ResultsSource::Kind;
    switch (source.kind) {
        case Kind::File:
        case Kind::TestFolders:
            loaded.files = source.kind == Kind::File
                               ? std::vector<std::string>{source.file}
                               : ResultsSource::FindResultsFiles(source.folders);
            loaded.stamp = FilesStamp(loaded.files);
            if (loaded.stamp == lastStamp) {
                loaded.unchanged = true;
                return;
            }
            for (const std::string& path : loaded.files) {
                loaded.failed = !readFile(path) && source.kind == Kind::File;
            }
            break;
        case Kind::Server: {
            ResultServer connection(source.server);
            if (!connection.ChangeStamp(loaded.stamp)) {
                problems.push_back(connection.Error());
                loaded.failed = true;
                break;
            }
            if (loaded.stamp == lastStamp) {
                loaded.unchanged = true;
                return;
            }
            if (!readServer(connection)) {
                problems.push_back(connection.Error());
                loaded.failed = true;
            }
            break;
        }
    }
}

}  // namespace

ResultsSource::Loaded ResultsSource::Load(const std::string& lastStamp) const {
    Loaded loaded;
    ResultsReader::Report report;
    ReadSource(
        *this, lastStamp, loaded, report.problems,
        [&report](const std::string& path) { return ResultsReader::ReadFile(path, report); },
        [&report](ResultServer& connection) { return connection.ReadEvents(report.events); });
    if (loaded.unchanged) return loaded;
    loaded.events = std::move(report.events);
    loaded.problems = std::move(report.problems);
    KeepEachOnce(loaded.events);
    return loaded;
}

ResultsSource::Loaded ResultsSource::LoadRows(ResultRowStore& rows,
                                              const std::string& lastStamp) const {
    Loaded loaded;
    const ParallelRowReader reader;
    ReadSource(
        *this, lastStamp, loaded, loaded.problems,
        [&](const std::string& path) { return reader.Read(path, loaded.problems, rows); },
        [&rows](ResultServer& connection) {
            std::vector<ResultEvent> events;
            if (!connection.ReadEvents(events)) return false;
            for (const ResultEvent& event : events) rows.Add(event);
            return true;
        });
    if (!loaded.unchanged) rows.KeepEachOnce();
    return loaded;
}

}  // namespace ardo
