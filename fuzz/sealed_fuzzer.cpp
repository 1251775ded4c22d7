// Feeds arbitrary bytes to the sealed form's reader, as a file under a fixed key, and seals
// them as a test to check the round trip and that one changed byte is refused. Keys are
// given, not derived: a derivation per input would leave no time for fuzzing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "documents/SealedFile.h"

namespace {

using ardo::SealedFile;

SealedFile::Key FixedKey() {
    SealedFile::Key key{};
    key.fill(0x2A);
    return key;
}

void ReadAsSealedFile(std::string_view bytes) {
    const std::optional<SealedFile::Header> header = SealedFile::ReadHeader(bytes);
    if (!header) return;
    if (header->size > bytes.size()) std::abort();
    (void)SealedFile::KeyFits(*header, FixedKey());
    (void)SealedFile::Unseal(bytes, *header, FixedKey());
}

// The bytes as a stored test: sealed, they come back whole, and with any one byte changed
// they do not come back at all.
void SealAndChange(std::string_view bytes) {
    SealedFile::Header limits;
    limits.operations = SealedFile::kOperations;
    limits.memoryKib = SealedFile::kMemoryKib;
    const std::string_view title = bytes.substr(0, bytes.size() % 64);
    const std::string sealed = SealedFile::SealWithKey(bytes, title, limits, FixedKey());
    const std::optional<SealedFile::Header> header = SealedFile::ReadHeader(sealed);
    if (!header || header->title != title) std::abort();
    if (SealedFile::Unseal(sealed, *header, FixedKey()) != bytes) std::abort();

    std::string changed = sealed;
    const std::size_t position = (bytes.size() * 7919 + 13) % changed.size();
    changed[position] = static_cast<char>(changed[position] ^ 0x80);
    const std::optional<SealedFile::Header> changedHeader = SealedFile::ReadHeader(changed);
    if (changedHeader && SealedFile::KeyFits(*changedHeader, FixedKey()) &&
        SealedFile::Unseal(changed, *changedHeader, FixedKey())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAsSealedFile(bytes);
    SealAndChange(bytes);
    return 0;
}
