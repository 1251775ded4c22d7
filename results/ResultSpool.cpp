#include "results/ResultSpool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <tuple>

#include "platform/FilePaths.h"
#include "results/InParallel.h"

namespace ardo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "ardo-spool 1\n";
constexpr std::string_view kExtension = ".event";
// How long a writer may take between making its temporary file and locking it.
constexpr std::chrono::seconds kWriterGone{2};
// No spooled event comes anywhere near this; a bigger file is no spool file of ours.
constexpr off_t kLargestFile = 16 * 1024 * 1024;
// Threads that strike a batch off the spool, each given this many files at least.
constexpr std::size_t kStrikeOffThreads = 16;
constexpr std::size_t kFilesPerThread = 32;
// Threads that read the spool's files, each given this many at least: each file is a few
// system calls, and a spool that waited long holds thousands.
constexpr std::size_t kReadThreads = 8;
constexpr std::size_t kFilesPerReader = 256;

bool IsEventId(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string_view KindName(SpoolDestination::Kind kind) {
    switch (kind) {
        case SpoolDestination::Kind::ResultsFile:
            return "results-file";
        case SpoolDestination::Kind::Journal:
            return "journal";
        case SpoolDestination::Kind::Server:
            return "server";
    }
    return "";
}

bool KindFromName(std::string_view name, SpoolDestination::Kind& kind) {
    for (const auto candidate : {SpoolDestination::Kind::ResultsFile,
                                 SpoolDestination::Kind::Journal, SpoolDestination::Kind::Server}) {
        if (KindName(candidate) == name) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

// A path on one line: "%" and line ends percent-encoded.
std::string EscapedLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '%' || c == '\n' || c == '\r') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            line += '%';
            line += kHex[static_cast<unsigned char>(c) >> 4];
            line += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            line += c;
        }
    }
    return line;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string UnescapedLine(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int high = i + 2 < line.size() && line[i] == '%' ? HexValue(line[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(line[i + 2]) : -1;
        if (low >= 0) {
            text += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            text += line[i];
        }
    }
    return text;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A folder of this user's alone: made when missing, refused when it is a link or belongs
// to someone else, made private when it was not.
bool MakePrivateFolder(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "папка не создаётся: " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = "не папка или символическая ссылка: " + path;
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        error = "папка принадлежит другому пользователю: " + path;
        return false;
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        error = "папку не удаётся сделать личной: " + path;
        return false;
    }
    return true;
}

// Changes to one spooled event are read, changed and written back whole: the program's
// record writer strikes off the files it reached while its uploader strikes off the server,
// and neither may write back what it read before the other's change. Events are spread
// over a few locks by their id, so that a batch struck off by several threads at once
// still goes in parallel. (Another process that hands the same event on at the same time
// can at worst leave a destination to be handed it again, which knows it by its id.)
std::mutex& EventLock(const std::string& id) {
    static std::array<std::mutex, 64> locks;
    return locks[std::hash<std::string>()(id) % locks.size()];
}

// Whether some process holds the lock on the file; true as well when that cannot be told.
bool IsLockHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace

ResultSpool::ResultSpool(std::string folder) : m_folder(std::move(folder)) {}

std::string ResultSpool::DefaultFolder() {
    const std::string state = UserStateFolderPath();
    return state.empty() ? std::string() : state + "/spool";
}

std::string ResultSpool::PathOf(const std::string& id) const {
    return m_folder + "/" + id + std::string(kExtension);
}

bool ResultSpool::MakeFolder(std::string& error) const {
    if (m_folder.empty()) {
        error = "не задана папка состояния (нет ни XDG_STATE_HOME, ни HOME)";
        return false;
    }
    // The folders above the spool are made for this user alone (0700), as XDG state
    // folders are, but otherwise left as they are; the spool and its "ardo" parent must be
    // ours.
    const fs::path spool(m_folder);
    std::error_code ignored;
    const fs::path ardo = spool.parent_path();
    // Only a folder made here gets 0700: one that is there already (the user's state
    // folder, or any folder a spool was given) keeps the rights its owner gave it.
    if (!ardo.parent_path().empty() && fs::create_directories(ardo.parent_path(), ignored)) {
        fs::permissions(ardo.parent_path(), fs::perms::owner_all, fs::perm_options::replace,
                        ignored);
    }
    return MakePrivateFolder(ardo.string(), error) && MakePrivateFolder(m_folder, error);
}

bool ResultSpool::Keep(const SpooledEvent& event, std::string& error) {
    if (!IsEventId(event.id)) {
        error = "неверный id события: " + event.id;
        return false;
    }
    if (!MakeFolder(error)) return false;
    const std::lock_guard<std::mutex> change(EventLock(event.id));
    SpooledEvent merged = event;
    SpooledEvent kept;
    std::string ignored;
    if (Read(PathOf(event.id), kept, ignored)) {
        merged = kept;
        for (const SpoolDestination& destination : event.destinations) {
            if (std::find(merged.destinations.begin(), merged.destinations.end(), destination) ==
                merged.destinations.end()) {
                merged.destinations.push_back(destination);
            }
        }
        if (merged.journalRecord.empty()) merged.journalRecord = event.journalRecord;
    }
    return Write(merged, error);
}

bool ResultSpool::Write(const SpooledEvent& event, std::string& error) const {
    std::string bytes(kMagic);
    bytes += "id " + event.id + "\n";
    for (const SpoolDestination& destination : event.destinations) {
        bytes += "to " + std::string(KindName(destination.kind)) + " " +
                 EscapedLine(destination.target) + "\n";
    }
    bytes += "row " + std::to_string(event.row.size()) + "\n" + event.row + "\n";
    bytes += "journal-record " + std::to_string(event.journalRecord.size()) + "\n" +
             event.journalRecord + "\n";

    // Written aside and renamed into place, so the spool never holds half an event. The
    // writer holds a lock on its temporary file until the rename, so that a file left
    // by a killed writer is told from one being written (ClearLeftovers).
    std::string temporary = m_folder + "/." + event.id + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // 0600
    if (fd < 0) {
        error = "в папку хранения не пишется: " + m_folder + " (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = ::flock(fd, LOCK_EX) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0 &&
                         ::rename(temporary.c_str(), PathOf(event.id).c_str()) == 0;
    if (!written) {
        error = "событие не сохраняется в папке хранения: " + m_folder;
        ::unlink(temporary.c_str());
    }
    ::close(fd);
    return written;
}

bool ResultSpool::Read(const std::string& path, SpooledEvent& event, std::string& error,
                       timespec* written) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": не открывается";
        return false;
    }
    struct stat status {};
    std::string bytes;
    const bool known = ::fstat(fd, &status) == 0;
    if (known && written != nullptr) *written = status.st_mtim;
    if (known && S_ISREG(status.st_mode) && status.st_size <= kLargestFile) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);

    error = path + ": не файл хранения событий";
    if (!bytes.starts_with(kMagic)) return false;
    event = SpooledEvent();
    std::size_t p = kMagic.size();
    const auto line = [&](std::string_view& text) {
        const std::size_t end = bytes.find('\n', p);
        if (end == std::string::npos) return false;
        text = std::string_view(bytes).substr(p, end - p);
        p = end + 1;
        return true;
    };
    // A block: "name <length>\n", the bytes, "\n".
    const auto block = [&](std::string_view text, std::string_view name, std::string& value) {
        if (!text.starts_with(name)) return false;
        const std::size_t length =
            std::strtoull(std::string(text.substr(name.size())).c_str(), nullptr, 10);
        if (p >= bytes.size() || length > bytes.size() - p - 1 || bytes[p + length] != '\n') {
            return false;  // a length beyond the file, however large, is no block of it
        }
        value = bytes.substr(p, length);
        p += length + 1;
        return true;
    };
    std::string_view text;
    if (!line(text) || !text.starts_with("id ")) return false;
    event.id = std::string(text.substr(3));
    while (line(text) && text.starts_with("to ")) {
        text.remove_prefix(3);
        const std::size_t blank = text.find(' ');
        SpoolDestination destination;
        if (blank == std::string_view::npos ||
            !KindFromName(text.substr(0, blank), destination.kind)) {
            return false;
        }
        destination.target = UnescapedLine(text.substr(blank + 1));
        event.destinations.push_back(std::move(destination));
    }
    if (!block(text, "row ", event.row)) return false;
    if (!line(text) || !block(text, "journal-record ", event.journalRecord)) return false;
    if (!IsEventId(event.id) || path != PathOf(event.id)) return false;
    error.clear();
    return true;
}

int ResultSpool::ClearLeftovers(std::chrono::seconds age) const {
    // A writer killed between making its temporary file and renaming it leaves the file
    // behind: ".<id>.XXXXXX". One older than age is no write in progress, and neither is
    // one whose lock no writer holds any more, once it is old enough that its writer has
    // surely taken the lock it takes as soon as the file is made.
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    std::error_code failure;
    for (fs::directory_iterator it(m_folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(".") || name.ends_with(kExtension)) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        const auto written = fs::last_write_time(it->path(), ignored);
        if (ignored || now - written < std::min<fs::file_time_type::duration>(age, kWriterGone)) {
            continue;
        }
        if (now - written >= age || !IsLockHeld(it->path().string())) {
            if (fs::remove(it->path(), ignored)) ++removed;
        }
    }
    return removed;
}

std::vector<SpooledEvent> ResultSpool::Events(std::vector<std::string>& problems) const {
    struct Found {
        std::string path;
        timespec written{};
        SpooledEvent event;
        std::string error;
        bool read = false;
    };
    std::vector<Found> files;
    std::error_code failure;
    for (fs::directory_iterator it(m_folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") || !name.ends_with(kExtension)) continue;
        files.emplace_back().path = it->path().string();
    }
    // The files are read several at once; the time each was written comes with its reading.
    InParallel(files.size(), kReadThreads, kFilesPerReader, [this, &files](std::size_t i) {
        Found& file = files[i];
        file.read = Read(file.path, file.event, file.error, &file.written);
        struct stat status {};
        if (!file.read && ::lstat(file.path.c_str(), &status) == 0) file.written = status.st_mtim;
    });
    // Oldest first, files written within the same tick by their names.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return std::tie(a.written.tv_sec, a.written.tv_nsec, a.path) <
               std::tie(b.written.tv_sec, b.written.tv_nsec, b.path);
    });
    std::vector<SpooledEvent> events;
    events.reserve(files.size());
    for (Found& file : files) {
        if (file.read) {
            events.push_back(std::move(file.event));
        } else {
            problems.push_back(std::move(file.error));
        }
    }
    return events;
}

bool ResultSpool::MarkDelivered(const std::string& id, const SpoolDestination& destination,
                                std::string& error) {
    if (!IsEventId(id)) return false;
    const std::lock_guard<std::mutex> change(EventLock(id));
    SpooledEvent event;
    if (!Read(PathOf(id), event, error)) return false;
    std::erase(event.destinations, destination);
    if (event.destinations.empty()) {
        if (::unlink(PathOf(id).c_str()) != 0) {
            error = PathOf(id) + ": не удаляется (" + std::strerror(errno) + ")";
            return false;
        }
        return true;
    }
    return Write(event, error);
}

void ResultSpool::MarkDelivered(const std::vector<std::string>& ids,
                                const SpoolDestination& destination,
                                std::vector<std::string>& problems) {
    // Removing a file that reached the disk waits for the disk to free its blocks (on an
    // SSD mounted with discard, half a millisecond each): the files of a batch are struck
    // off by several threads at once, so that the waits overlap.
    std::vector<std::string> errors(ids.size());
    std::vector<char> struck(ids.size(), 0);
    InParallel(ids.size(), kStrikeOffThreads, kFilesPerThread, [&](std::size_t i) {
        struck[i] = MarkDelivered(ids[i], destination, errors[i]) ? 1 : 0;
    });
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (struck[i] == 0) problems.push_back(std::move(errors[i]));
    }
}

}  // namespace ardo
