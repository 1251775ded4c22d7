#include "shell/start/CatalogueScan.h"

#include <utility>

namespace ardo {

CatalogueScan::CatalogueScan(std::vector<std::string> folders, TestCatalogue catalogue)
    : m_folders(std::move(folders)),
      m_catalogue(std::move(catalogue)),
      m_thread([this] { Scan(); }) {}

CatalogueScan::~CatalogueScan() {
    m_thread.join();
}

void CatalogueScan::Scan() {
    m_catalogue.SetProgressTotal([this](int total) { m_total = total; });
    m_catalogue.SetProgressStep([this] { ++m_done; });
    try {
        m_catalogue.ScanFolders(m_folders, m_unavailable);
    } catch (...) {
        m_failure = std::current_exception();
    }
    // The catalogue outlives the scan: it reports to nobody any more.
    m_catalogue.SetProgressTotal({});
    m_catalogue.SetProgressStep({});
    const std::lock_guard lock(m_mutex);
    m_hasEnded = true;
    m_ended.notify_all();
}

CatalogueScan::Progress CatalogueScan::Now() const {
    return {m_done, m_total};
}

bool CatalogueScan::WaitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, time, [this] { return m_hasEnded; });
}

TestCatalogue CatalogueScan::Take(std::vector<std::string>& unavailable) {
    {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [this] { return m_hasEnded; });
    }
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    unavailable.insert(unavailable.end(), m_unavailable.begin(), m_unavailable.end());
    m_unavailable.clear();
    return std::move(m_catalogue);
}

}  // namespace ardo
