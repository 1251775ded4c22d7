#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/TestCatalogue.h"

namespace ardo {

// The start dialog's test catalogue, read on a thread of its own from the moment the test
// folders are known: the splash screen and the start dialog are made meanwhile, and the
// dialog takes the catalogue once it is complete. One listing of the folders gives both the
// catalogue and the splash screen's full bar.
class CatalogueScan {
public:
    // How far the scan has come: files read of the candidates the listing found; the total
    // is 0 until the folders have been listed.
    struct Progress {
        int done = 0;
        int total = 0;
    };

    // Begins to scan the folders (as TestCatalogue::ScanFolders does) into the catalogue,
    // which is given its own title reader in tests.
    explicit CatalogueScan(std::vector<std::string> folders, TestCatalogue catalogue = {});
    // Waits for the scan to end.
    ~CatalogueScan();
    CatalogueScan(const CatalogueScan&) = delete;
    CatalogueScan& operator=(const CatalogueScan&) = delete;

    const std::vector<std::string>& Folders() const { return m_folders; }
    Progress Now() const;
    // Waits until the scan has ended, at most for the time given; whether it has.
    bool WaitFor(std::chrono::milliseconds time);
    // Waits for the end and gives the catalogue, once; the folders that are missing or
    // cannot be read are added to unavailable. What the scan threw is thrown here.
    TestCatalogue Take(std::vector<std::string>& unavailable);

private:
    void Scan();

    const std::vector<std::string> m_folders;
    TestCatalogue m_catalogue;
    std::vector<std::string> m_unavailable;
    std::exception_ptr m_failure;
    std::atomic<int> m_done = 0;
    std::atomic<int> m_total = 0;

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_hasEnded = false;  // guarded by m_mutex
    std::thread m_thread;     // last, so that it starts once the rest is made
};

}  // namespace ardo
