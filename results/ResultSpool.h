#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace ardo {

// Where a spooled event is still to go.
struct SpoolDestination {
    enum class Kind { ResultsFile, Journal, Server };
    Kind kind = Kind::ResultsFile;
    std::string target;  // the file's path; empty for the server named by the settings

    bool operator==(const SpoolDestination&) const = default;
};

// One event that could not be handed on where it belongs, with everything needed to hand
// it on later.
struct SpooledEvent {
    std::string id;             // the event's UUID, which also names its file
    std::string row;            // the event as a results file row (ResultsFile::Row)
    std::string journalRecord;  // the journal's record (Windows-1251 HTML), for a journal
    std::vector<SpoolDestination> destinations;  // where it has not arrived yet
};

// The spool: records that a journal, a results file or the results server could not take,
// kept in the user's own state folder until they can be handed on. One file per event,
// named by its UUID, so every event is handed on exactly once: a destination is struck
// off as soon as it has the record, the file goes when none is left, and a destination
// that is handed the same event again recognises it by its id.
//
// The folder is private (0700, the files 0600) and a symbolic link in place of the folder
// or of a file is never followed.
class ResultSpool {
public:
    // The spool in folder; DefaultFolder() for the user's own.
    explicit ResultSpool(std::string folder);

    // "spool" in the user's state folder (UserStateFolderPath); empty when there is none.
    static std::string DefaultFolder();

    const std::string& Folder() const { return m_folder; }
    // The file that keeps the event with this id.
    std::string PathOf(const std::string& id) const;

    // Keeps the event. An event already spooled gets the new destinations added to those it
    // has. False, with the reason in error (Russian), when the spool cannot take it.
    bool Keep(const SpooledEvent& event, std::string& error);
    // Every spooled event, oldest first; files that do not read are named in problems and
    // left where they are.
    std::vector<SpooledEvent> Events(std::vector<std::string>& problems) const;
    // Removes the temporary files of writers that were killed before they renamed them into
    // place: at once when their writer's lock is gone (a few seconds after they were made),
    // else once older than age; returns how many went.
    int ClearLeftovers(std::chrono::seconds age = std::chrono::hours(1)) const;
    // Strikes a destination off the event; the event's file goes with its last one.
    bool MarkDelivered(const std::string& id, const SpoolDestination& destination,
                       std::string& error);
    // The same for each event of a batch that reached the destination together; what could
    // not be struck off is named in problems (it is handed on again later and recognised
    // there by its id).
    void MarkDelivered(const std::vector<std::string>& ids, const SpoolDestination& destination,
                       std::vector<std::string>& problems);

private:
    bool MakeFolder(std::string& error) const;
    bool Write(const SpooledEvent& event, std::string& error) const;
    // Reads an event's file; written, when given, gets the time the file was written.
    bool Read(const std::string& path, SpooledEvent& event, std::string& error,
              timespec* written = nullptr) const;

    std::string m_folder;
};

}  // namespace ardo
