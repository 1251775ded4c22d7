#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "documents/TestSource.h"

namespace ardo {

// Reads the titles of a scan's candidate files while the scan is still listing folders: the
// scan hands the candidates over folder by folder as it lists them, and takes the reads back
// in the order it handed them over. Once parallelMinimum candidates have come, up to
// maxReaders threads read them; a smaller scan is read on the taking thread, after the
// listing, as starting threads would cost it more than they save.
class TitleReadQueue {
public:
    // A candidate as its reader is to open it: by its name, the end of its path, in its
    // folder opened as folder; or, where the folder could not be opened, by the whole path
    // (name is then the path, and folder AT_FDCWD).
    struct TitleFile {
        const std::string& path;
        int folder;
        const char* name;
    };
    // The title of a test file, and the file that the path led to; false when the file does
    // not open as a test.
    using TitleReader =
        std::function<bool(const TitleFile& file, std::string& title, FileIdentity& identity)>;

    // What reading one candidate gave. The title's bytes are the queue's, kept as long as it
    // is.
    struct Read {
        std::string path;
        bool isTest = false;
        std::string_view title;
        FileIdentity file;
    };

    TitleReadQueue(const TitleReader& reader, unsigned maxReaders, std::size_t parallelMinimum);
    // Stops the readers at the next file and waits for them.
    ~TitleReadQueue();
    TitleReadQueue(const TitleReadQueue&) = delete;
    TitleReadQueue& operator=(const TitleReadQueue&) = delete;

    // Hands over candidates of one folder, in the order they are to be taken: each path is
    // the folder's path, a "/" unless the folder's path ends in one, and the file's name.
    // Readers open the folder once for many of its files, and each file by its name in it,
    // so that the system does not walk the whole path for every file.
    void Add(const std::string& folder, std::vector<std::string> paths);
    std::size_t Count() const { return m_count; }
    // Called once, after the last Add: gives each read to take on this thread, in order, as
    // soon as it is done.
    void TakeInOrder(const std::function<void(Read& read)>& take);

private:
    // Up to kBatchSize candidates of one Add. Readers claim kClaimSize of them at a time
    // through next, so that each writes reads that lie side by side and the counters, on a
    // cache line of their own, are touched once for several files; the taking thread waits
    // for the whole batch, and is woken only by its last read, so that it does not wait and
    // wake for every file.
    struct Batch {
        Batch(const std::string& folder, std::vector<Read> reads);
        std::string folder;
        std::size_t nameStart;  // in each path
        std::vector<Read> reads;
        alignas(64) std::atomic<std::size_t> next = 0;
        std::atomic<std::size_t> unread;
    };
    static constexpr std::size_t kBatchSize = 128;
    static constexpr std::size_t kClaimSize = 4;

    // The titles one thread has read, in blocks that never move, so that a title costs no
    // allocation of its own and the reads can point into them.
    class TitleBytes {
    public:
        // Where the thread's reader writes each title, its room kept from file to file.
        std::string& Scratch() { return m_scratch; }
        std::string_view Keep(std::string_view title);

    private:
        std::string m_scratch;
        static constexpr std::size_t kBlockSize = 64 * 1024;
        std::vector<std::unique_ptr<char[]>> m_blocks;
        char* m_next = nullptr;  // in the last block
        std::size_t m_room = 0;  // after m_next
    };

    void StartReaders();
    void ReadBatches(TitleBytes& titles);
    // The batch at the position, once it has come; nullptr when no more will.
    Batch* WaitForBatch(std::size_t position);
    // Reads a candidate of the batch, its folder open as folder (or -1 when it did not open).
    void ReadOne(const Batch& batch, int folder, Read& read, TitleBytes& titles) const;

    const TitleReader& m_readTitle;
    const unsigned m_maxReaders;
    const std::size_t m_parallelMinimum;
    std::size_t m_count = 0;
    bool m_readersTried = false;

    std::mutex m_mutex;
    std::condition_variable m_batchAdded;
    std::vector<std::unique_ptr<Batch>> m_batches;  // guarded by m_mutex
    bool m_allAdded = false;                        // guarded by m_mutex
    std::atomic<bool> m_stopping = false;
    // One for each reader, and the last for the taking thread; made before any reader
    // starts, and let go after all of them have stopped.
    std::vector<TitleBytes> m_titles;
    std::vector<std::jthread> m_readers;
};

}  // namespace ardo
