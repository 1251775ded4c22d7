#include "catalogue/TitleReadQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace ardo {

namespace {

// A folder held open by one reader while it reads that folder's files, opened only when the
// first of them is read; -1 when it cannot be, and the files are then opened by their paths.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& path) : m_path(path) {}
    ~HeldFolder() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int Descriptor() {
        if (!m_tried) {
            m_tried = true;
            m_descriptor = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        return m_descriptor;
    }

private:
    const std::string& m_path;
    bool m_tried = false;
    int m_descriptor = -1;
};

std::size_t NameStart(const std::string& folder) {
    return folder.size() + (folder.ends_with('/') ? 0 : 1);
}

}  // namespace

TitleReadQueue::Batch::Batch(const std::string& folder, std::vector<Read> reads)
    : folder(folder),
      nameStart(NameStart(folder)),
      reads(std::move(reads)),
      unread(this->reads.size()) {}

std::string_view TitleReadQueue::TitleBytes::Keep(std::string_view title) {
    if (title.size() > m_room) {
        const std::size_t size = std::max(kBlockSize, title.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_room = size;
    }
    char* kept = m_next;
    std::copy(title.begin(), title.end(), kept);
    m_next += title.size();
    m_room -= title.size();
    return {kept, title.size()};
}

TitleReadQueue::TitleReadQueue(const TitleReader& reader, unsigned maxReaders,
                               std::size_t parallelMinimum)
    : m_readTitle(reader),
      m_maxReaders(maxReaders),
      m_parallelMinimum(parallelMinimum),
      m_titles(maxReaders + 1) {}

TitleReadQueue::~TitleReadQueue() {
    m_stopping = true;
    {
        const std::lock_guard lock(m_mutex);
        m_allAdded = true;
    }
    m_batchAdded.notify_all();
    m_readers.clear();  // joins them
}

void TitleReadQueue::Add(const std::string& folder, std::vector<std::string> paths) {
    if (paths.empty()) return;
    m_count += paths.size();
    std::vector<std::unique_ptr<Batch>> batches;
    for (std::size_t first = 0; first < paths.size(); first += kBatchSize) {
        std::vector<Read> reads(std::min(kBatchSize, paths.size() - first));
        for (std::size_t i = 0; i < reads.size(); ++i) reads[i].path = std::move(paths[first + i]);
        batches.push_back(std::make_unique<Batch>(folder, std::move(reads)));
    }
    {
        const std::lock_guard lock(m_mutex);
        for (std::unique_ptr<Batch>& batch : batches) m_batches.push_back(std::move(batch));
    }
    if (!m_readers.empty()) {
        m_batchAdded.notify_all();
    } else if (!m_readersTried && m_count >= m_parallelMinimum) {
        StartReaders();
    }
}

void TitleReadQueue::StartReaders() {
    m_readersTried = true;
    if (m_maxReaders < 2) return;
    try {
        for (unsigned t = 0; t < m_maxReaders; ++t)
            m_readers.emplace_back([this, &titles = m_titles[t]] { ReadBatches(titles); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for, or none: with none, the taking thread reads.
    }
}

void TitleReadQueue::ReadBatches(TitleBytes& titles) {
    for (std::size_t position = 0; Batch* batch = WaitForBatch(position); ++position) {
        HeldFolder folder(batch->folder);
        const std::size_t size = batch->reads.size();
        for (std::size_t first; (first = batch->next.fetch_add(kClaimSize)) < size;) {
            const std::size_t end = std::min(size, first + kClaimSize);
            for (std::size_t i = first; i < end; ++i) {
                if (m_stopping) return;
                ReadOne(*batch, folder.Descriptor(), batch->reads[i], titles);
            }
            if (batch->unread.fetch_sub(end - first, std::memory_order_acq_rel) == end - first) {
                batch->unread.notify_one();
            }
        }
    }
}

TitleReadQueue::Batch* TitleReadQueue::WaitForBatch(std::size_t position) {
    std::unique_lock lock(m_mutex);
    m_batchAdded.wait(lock, [&] { return position < m_batches.size() || m_allAdded; });
    return position < m_batches.size() ? m_batches[position].get() : nullptr;
}

void TitleReadQueue::ReadOne(const Batch& batch, int folder, Read& read, TitleBytes& titles) const {
    const TitleFile file = folder >= 0
                               ? TitleFile{read.path, folder, read.path.c_str() + batch.nameStart}
                               : TitleFile{read.path, AT_FDCWD, read.path.c_str()};
    std::string& title = titles.Scratch();
    title.clear();
    try {
        read.isTest = m_readTitle(file, title, read.file);
        if (read.isTest) read.title = titles.Keep(title);
    } catch (const std::exception&) {
        read.isTest = false;  // a file that cannot be read whole is no test
    }
}

void TitleReadQueue::TakeInOrder(const std::function<void(Read& read)>& take) {
    {
        const std::lock_guard lock(m_mutex);
        m_allAdded = true;
    }
    m_batchAdded.notify_all();
    // No batch is added from here on, so the list is read without the lock.
    for (const std::unique_ptr<Batch>& batch : m_batches) {
        if (m_readers.empty()) {
            HeldFolder folder(batch->folder);
            for (Read& read : batch->reads)
                ReadOne(*batch, folder.Descriptor(), read, m_titles.back());
        } else {
            for (std::size_t unread; (unread = batch->unread.load(std::memory_order_acquire)) != 0;)
                batch->unread.wait(unread, std::memory_order_acquire);
        }
        for (Read& read : batch->reads) take(read);
    }
}

}  // namespace ardo
