#include "results/SealedQuestions.h"

#include <sodium.h>

#include <cstdint>

#include "documents/FileCipher.h"
#include "documents/TestKeyring.h"
#include "documents/TestSource.h"
#include "results/ResultsReader.h"

namespace ardo {

namespace {

// A sealed cell's key is drawn from the test's key under a context of its own, so that
// nothing sealed for the results can stand in for a piece of the test or its key check.
constexpr char kCellContext[crypto_kdf_CONTEXTBYTES + 1] = "ArdoCell";
constexpr std::uint64_t kCellSubkey = 1;

constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Operations, memory, salt, key check, nonce: what a sealed cell holds before its text.
constexpr std::size_t kHeadSize =
    4 + 4 + SealedFile::kSaltSize + SealedFile::kKeyCheckSize + kNonceSize;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

std::string Base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kBase64), '\0');
    sodium_bin2base64(text.data(), text.size(), Bytes(bytes), bytes.size(), kBase64);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
    std::string bytes(text.size() * 3 / 4 + 1, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    if (sodium_base642bin(Bytes(bytes), bytes.size(), text.data(), text.size(), nullptr, &size,
                          &end, kBase64) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

void AppendLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

SealedFile::Key CellKeyOf(const SealedFile::Key& testKey) {
    SealedFile::Key key{};
    crypto_kdf_derive_from_key(key.data(), key.size(), kCellSubkey, kCellContext, testKey.data());
    return key;
}

std::string DerivationOf(const SealedFile::Header& header) {
    std::string id(reinterpret_cast<const char*>(header.salt.data()), header.salt.size());
    AppendLittleEndian(id, header.operations);
    AppendLittleEndian(id, header.memoryKib);
    return id;
}

std::optional<std::string> OpenEncoded(std::string_view cell, std::string_view password) {
    std::optional<std::string> bytes =
        FromBase64(cell.substr(SealedQuestions::kEncodedPrefix.size()));
    if (!bytes) return std::nullopt;
    std::string plain(bytes->size(), '\0');
    FileCipher(TestSource::FileKey()).Decipher(bytes->data(), plain.data(), bytes->size());
    // The password, NUL, the cell, NUL: a cell cut short misses its end.
    const std::size_t end = plain.find('\0');
    if (end == std::string::npos || std::string_view(plain).substr(0, end) != password ||
        plain.size() < end + 2 || plain.back() != '\0') {
        return std::nullopt;
    }
    return plain.substr(end + 1, plain.size() - end - 2);
}

std::optional<std::string> OpenSealed(std::string_view bytes, std::string_view id,
                                      const SealedFile::Key& testKey) {
    if (bytes.size() < kHeadSize + kTagSize) return std::nullopt;
    SealedFile::Key key = CellKeyOf(testKey);
    const std::string_view nonce = bytes.substr(kHeadSize - kNonceSize, kNonceSize);
    const std::string_view sealed = bytes.substr(kHeadSize);
    // The head is bound in as well: a cell with its salt or limits changed does not open.
    const std::string bound = std::string(bytes.substr(0, kHeadSize)) + std::string(id);
    std::string plain(sealed.size() - kTagSize, '\0');
    unsigned long long size = 0;
    const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
        Bytes(plain), &size, nullptr, Bytes(sealed), sealed.size(), Bytes(bound), bound.size(),
        Bytes(nonce), key.data());
    SealedFile::Wipe(key);
    if (opened != 0) return std::nullopt;
    plain.resize(static_cast<std::size_t>(size));
    return plain;
}

}  // namespace

bool SealedQuestions::IsProtected(std::string_view cell) {
    return cell.starts_with(kEncodedPrefix) || cell.starts_with(kSealedPrefix);
}

std::string SealedQuestions::Encode(std::string_view cell, std::string_view password) {
    std::string plain(password);
    plain += '\0';
    plain += cell;
    plain += '\0';
    std::string bytes(plain.size(), '\0');
    FileCipher(TestSource::FileKey()).Encipher(plain.data(), bytes.data(), plain.size());
    return std::string(kEncodedPrefix) + Base64(bytes);
}

std::string SealedQuestions::Seal(std::string_view cell, std::string_view id,
                                  const SealedFile::Header& header, const SealedFile::Key& key) {
    if (!SodiumReady()) return std::string();
    std::string bytes;
    AppendLittleEndian(bytes, header.operations);
    AppendLittleEndian(bytes, header.memoryKib);
    bytes.append(reinterpret_cast<const char*>(header.salt.data()), header.salt.size());
    bytes.append(reinterpret_cast<const char*>(header.keyCheck.data()), header.keyCheck.size());
    std::string nonce(kNonceSize, '\0');
    randombytes_buf(nonce.data(), nonce.size());
    bytes += nonce;
    const std::string bound = bytes + std::string(id);
    std::string sealed(cell.size() + kTagSize, '\0');
    unsigned long long size = 0;
    SealedFile::Key cellKey = CellKeyOf(key);
    crypto_aead_xchacha20poly1305_ietf_encrypt(Bytes(sealed), &size, Bytes(cell), cell.size(),
                                               Bytes(bound), bound.size(), nullptr, Bytes(nonce),
                                               cellKey.data());
    SealedFile::Wipe(cellKey);
    sealed.resize(static_cast<std::size_t>(size));
    return std::string(kSealedPrefix) + Base64(bytes + sealed);
}

std::string SealedQuestions::ForTest(const TestSource& test, std::string_view cell,
                                     std::string_view id) {
    if (!test.IsEncoded()) return std::string();
    if (!test.IsSealed()) return Encode(cell, test.StoredPassword());
    const std::optional<SealedFile::Header>& header = test.SealedHeader();
    std::optional<SealedFile::Key> key = TestKeyring::Process().KeyFor(*header);
    if (!key) return std::string();
    std::string sealed = Seal(cell, id, *header, *key);
    SealedFile::Wipe(*key);
    return sealed;
}

std::optional<SealedFile::Header> SealedQuestions::HeaderOf(std::string_view cell) {
    if (!cell.starts_with(kSealedPrefix)) return std::nullopt;
    const std::optional<std::string> bytes = FromBase64(cell.substr(kSealedPrefix.size()));
    if (!bytes || bytes->size() < kHeadSize + kTagSize) return std::nullopt;
    SealedFile::Header header;
    header.operations = ReadLittleEndian(*bytes, 0);
    header.memoryKib = ReadLittleEndian(*bytes, 4);
    // A hostile cell must not make the program derive beyond what a sealed test may ask.
    if (header.operations < crypto_pwhash_OPSLIMIT_MIN ||
        header.operations > SealedFile::kMaxOperations ||
        header.memoryKib < crypto_pwhash_MEMLIMIT_MIN / 1024 ||
        header.memoryKib > SealedFile::kMaxMemoryKib) {
        return std::nullopt;
    }
    bytes->copy(reinterpret_cast<char*>(header.salt.data()), header.salt.size(), 8);
    bytes->copy(reinterpret_cast<char*>(header.keyCheck.data()), header.keyCheck.size(),
                8 + header.salt.size());
    return header;
}

SealedQuestions::SealedQuestions(std::string password) : m_password(std::move(password)) {}

SealedQuestions::~SealedQuestions() {
    sodium_memzero(m_password.data(), m_password.size());
}

std::optional<std::string> SealedQuestions::Open(std::string_view cell, std::string_view id) {
    if (cell.starts_with(kEncodedPrefix)) return OpenEncoded(cell, m_password);
    const std::optional<SealedFile::Header> header = HeaderOf(cell);
    if (!header || !SodiumReady()) return std::nullopt;
    TestKeyring& keyring = TestKeyring::Process();
    std::optional<SealedFile::Key> key = keyring.KeyFor(*header);
    if (!key && m_derived.insert(DerivationOf(*header)).second) {
        key = SealedFile::DeriveKey(*header, m_password);
        if (key && SealedFile::KeyFits(*header, *key)) {
            keyring.Remember(*header, *key);
        } else if (key) {
            SealedFile::Wipe(*key);
            key.reset();
        }
    }
    if (!key) return std::nullopt;
    std::optional<std::string> plain =
        OpenSealed(*FromBase64(cell.substr(kSealedPrefix.size())), id, *key);
    SealedFile::Wipe(*key);
    return plain;
}

bool SealedQuestions::Open(ResultEvent& event) {
    if (!event.testEncoded || event.sealedQuestions.empty()) return false;
    const std::optional<std::string> cell = Open(event.sealedQuestions, event.id);
    return cell && ResultsReader::ParseQuestions(*cell, event.questions);
}

}  // namespace ardo
