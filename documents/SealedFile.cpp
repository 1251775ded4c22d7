#include "documents/SealedFile.h"

#include <sodium.h>

#include <algorithm>

namespace ardo {

namespace {

using StreamState = crypto_secretstream_xchacha20poly1305_state;

static_assert(SealedFile::kOperations == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(std::size_t{SealedFile::kMemoryKib} * 1024 == crypto_pwhash_MEMLIMIT_INTERACTIVE);
static_assert(SealedFile::kMaxOperations == crypto_pwhash_OPSLIMIT_SENSITIVE);
static_assert(std::size_t{SealedFile::kMaxMemoryKib} * 1024 == crypto_pwhash_MEMLIMIT_MODERATE);
static_assert(SealedFile::kSaltSize == crypto_pwhash_SALTBYTES);
static_assert(std::tuple_size_v<SealedFile::Key> == crypto_kdf_KEYBYTES);
static_assert(SealedFile::kKeyCheckSize >= crypto_kdf_BYTES_MIN);
static_assert(SealedFile::kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(SealedFile::kPieceTagSize == crypto_secretstream_xchacha20poly1305_ABYTES);

// The keys made from the derived one, each for one use, so that the key check tells
// nothing about the stream key.
constexpr char kSubkeyContext[crypto_kdf_CONTEXTBYTES + 1] = "ArdoTest";
constexpr std::uint64_t kStreamSubkey = 1;
constexpr std::uint64_t kCheckSubkey = 2;

// Where the fixed fields lie.
constexpr std::size_t kVersionAt = SealedFile::kMagic.size();
constexpr std::size_t kAlgorithmAt = kVersionAt + 1;
constexpr std::size_t kOperationsAt = kAlgorithmAt + 1;
constexpr std::size_t kMemoryAt = kOperationsAt + 4;
constexpr std::size_t kSaltAt = kMemoryAt + 4;
constexpr std::size_t kKeyCheckAt = kSaltAt + SealedFile::kSaltSize;
constexpr std::size_t kTitleSizeAt = kKeyCheckAt + SealedFile::kKeyCheckSize;
constexpr std::size_t kTitleAt = kTitleSizeAt + 2;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void AppendLittleEndian(std::string& out, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

template <std::size_t N>
void AppendBytes(std::string& out, const std::array<unsigned char, N>& bytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), N);
}

template <std::size_t N>
void CopyBytes(std::string_view from, std::size_t at, std::array<unsigned char, N>& to) {
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), N, to.begin());
}

SealedFile::KeyCheck KeyCheckOf(const SealedFile::Key& key) {
    SealedFile::KeyCheck check{};
    crypto_kdf_derive_from_key(check.data(), check.size(), kCheckSubkey, kSubkeyContext,
                               key.data());
    return check;
}

SealedFile::Key StreamKeyOf(const SealedFile::Key& key) {
    SealedFile::Key streamKey{};
    crypto_kdf_derive_from_key(streamKey.data(), streamKey.size(), kStreamSubkey, kSubkeyContext,
                               key.data());
    return streamKey;
}

std::string HeaderBytes(const SealedFile::Header& header) {
    std::string out(SealedFile::kMagic);
    out += static_cast<char>(SealedFile::kVersion);
    out += static_cast<char>(SealedFile::kAlgorithm);
    AppendLittleEndian(out, header.operations, 4);
    AppendLittleEndian(out, header.memoryKib, 4);
    AppendBytes(out, header.salt);
    AppendBytes(out, header.keyCheck);
    AppendLittleEndian(out, static_cast<std::uint32_t>(header.title.size()), 2);
    out += header.title;
    return out;
}

}  // namespace

std::optional<SealedFile::Header> SealedFile::ReadHeader(std::string_view file) {
    if (!HasMagic(file) || file.size() < kTitleAt) return std::nullopt;
    if (static_cast<unsigned char>(file[kVersionAt]) != kVersion ||
        static_cast<unsigned char>(file[kAlgorithmAt]) != kAlgorithm) {
        return std::nullopt;
    }
    Header header;
    header.operations = ReadLittleEndian(file, kOperationsAt, 4);
    header.memoryKib = ReadLittleEndian(file, kMemoryAt, 4);
    if (header.operations < crypto_pwhash_OPSLIMIT_MIN || header.operations > kMaxOperations ||
        header.memoryKib < crypto_pwhash_MEMLIMIT_MIN / 1024 || header.memoryKib > kMaxMemoryKib) {
        return std::nullopt;
    }
    CopyBytes(file, kSaltAt, header.salt);
    CopyBytes(file, kKeyCheckAt, header.keyCheck);
    const std::size_t titleSize = ReadLittleEndian(file, kTitleSizeAt, 2);
    // The stream header and at least the final piece's tag follow the title.
    if (file.size() - kTitleAt < titleSize + kStreamHeaderSize + kPieceTagSize) {
        return std::nullopt;
    }
    header.title = std::string(file.substr(kTitleAt, titleSize));
    header.size = kTitleAt + titleSize;
    return header;
}

std::optional<SealedFile::Key> SealedFile::DeriveKey(const Header& header,
                                                     std::string_view password) {
    if (!SodiumReady()) return std::nullopt;
    Key key{};
    if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), header.salt.data(),
                      header.operations, std::size_t{header.memoryKib} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return key;
}

void SealedFile::Wipe(Key& key) {
    sodium_memzero(key.data(), key.size());
}

bool SealedFile::KeyFits(const Header& header, const Key& key) {
    if (!SodiumReady()) return false;
    const KeyCheck check = KeyCheckOf(key);
    return sodium_memcmp(check.data(), header.keyCheck.data(), check.size()) == 0;
}

std::optional<std::string> SealedFile::Unseal(std::string_view file, const Header& header,
                                              const Key& key) {
    if (!SodiumReady() || file.size() < header.size + kStreamHeaderSize) return std::nullopt;
    const std::string_view bound = file.substr(0, header.size);
    Key streamKey = StreamKeyOf(key);
    StreamState state;
    const int started = crypto_secretstream_xchacha20poly1305_init_pull(
        &state, Bytes(file.substr(header.size)), streamKey.data());
    sodium_memzero(streamKey.data(), streamKey.size());
    if (started != 0) return std::nullopt;

    std::string stored;
    std::size_t at = header.size + kStreamHeaderSize;
    bool final = false;
    while (!final) {
        const std::size_t pieceSize = std::min(file.size() - at, kPieceSize + kPieceTagSize);
        if (pieceSize < kPieceTagSize) break;  // cut short before the final piece
        const std::size_t start = stored.size();
        stored.resize(start + pieceSize - kPieceTagSize);
        unsigned long long size = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, reinterpret_cast<unsigned char*>(stored.data() + start), &size, &tag,
                Bytes(file.substr(at)), pieceSize, Bytes(bound), bound.size()) != 0) {
            break;
        }
        at += pieceSize;
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        if (!final && tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) break;
    }
    sodium_memzero(&state, sizeof state);
    if (!final || at != file.size()) {
        sodium_memzero(stored.data(), stored.size());
        return std::nullopt;
    }
    return stored;
}

std::optional<std::string> SealedFile::Seal(std::string_view stored, std::string_view title,
                                            std::string_view password) {
    if (!SodiumReady()) return std::nullopt;
    Header header;
    header.operations = kOperations;
    header.memoryKib = kMemoryKib;
    randombytes_buf(header.salt.data(), header.salt.size());
    std::optional<Key> key = DeriveKey(header, password);
    if (!key) return std::nullopt;
    std::string sealed = SealWithKey(stored, title, header, *key);
    Wipe(*key);
    return sealed;
}

std::string SealedFile::SealWithKey(std::string_view stored, std::string_view title, Header header,
                                    const Key& key) {
    if (!SodiumReady()) return {};
    header.title = std::string(title.substr(0, kMaxTitleSize));
    header.keyCheck = KeyCheckOf(key);
    std::string sealed = HeaderBytes(header);
    const std::string bound = sealed;

    Key streamKey = StreamKeyOf(key);
    StreamState state;
    unsigned char streamHeader[kStreamHeaderSize];
    crypto_secretstream_xchacha20poly1305_init_push(&state, streamHeader, streamKey.data());
    sodium_memzero(streamKey.data(), streamKey.size());
    sealed.append(reinterpret_cast<const char*>(streamHeader), sizeof streamHeader);

    // The last piece is the final one; it is empty when the test fills whole pieces (or is
    // empty itself), so that a reader can tell a whole file from a cut one.
    std::size_t at = 0;
    bool final = false;
    while (!final) {
        const std::size_t size = std::min(stored.size() - at, kPieceSize);
        final = size < kPieceSize;
        const std::size_t start = sealed.size();
        sealed.resize(start + size + kPieceTagSize);
        crypto_secretstream_xchacha20poly1305_push(
            &state, reinterpret_cast<unsigned char*>(sealed.data() + start), nullptr,
            Bytes(stored.substr(at)), size, Bytes(bound), bound.size(),
            final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                  : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        at += size;
    }
    sodium_memzero(&state, sizeof state);
    return sealed;
}

}  // namespace ardo
