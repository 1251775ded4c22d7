#include "documents/FileCipher.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ardo {

namespace {

// Below this many bytes a call goes byte by byte: the password block, short tests.
constexpr std::size_t kWordPathMinimum = 64;
// A key block holds this many bytes or more, unless the stream is shorter, so that the loops
// rarely restart.
constexpr std::size_t kKeyBlockMinimum = 1024;

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// Sixteen bytes in one of the machine's vector registers.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void StoreWord(char* p, std::uint64_t word) {
    std::memcpy(p, &word, sizeof word);
}

Bytes16 Load16(const char* p) {
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

void Store16(char* p, Bytes16 bytes) {
    std::memcpy(p, &bytes, sizeof bytes);
}

// The running XOR over 32 bytes at a time, for processors with AVX2: the bytes of each
// 64-bit word by three shifts, the words of each 128-bit half by one byte shuffle, the two
// halves by a second, and only the running value of the whole block carries on to the next
// block, so the serial chain is one XOR per 32 bytes. Enciphers the whole blocks of size
// bytes from in to out with the key block (a multiple of 32 bytes long, lined up with in);
// returns how many bytes it took and sets state to the running XOR after them.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::size_t EncipherBlocks32(const char* in, char* out,
                                                             std::string_view key, std::size_t size,
                                                             unsigned char& state) {
    // Byte 7 of the half's first word over its second word, nothing over its first word.
    const __m256i secondWord =
        _mm256_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, 7, 7, 7, 7, 7, 7, 7, 7,
                         -128, -128, -128, -128, -128, -128, -128, -128, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m256i lastByte = _mm256_set1_epi8(15);
    __m256i carry = _mm256_set1_epi8(static_cast<char>(state));
    std::size_t done = 0;
    for (std::size_t k = 0; size - done >= 32; done += 32) {
        __m256i running = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        running = _mm256_xor_si256(running, _mm256_slli_epi64(running, 8));
        running = _mm256_xor_si256(running, _mm256_slli_epi64(running, 16));
        running = _mm256_xor_si256(running, _mm256_slli_epi64(running, 32));
        running = _mm256_xor_si256(running, _mm256_shuffle_epi8(running, secondWord));
        // Each half's own total in every byte of that half.
        const __m256i halves = _mm256_shuffle_epi8(running, lastByte);
        // The first half's total over the second half.
        running = _mm256_xor_si256(running, _mm256_permute2x128_si256(halves, halves, 0x08));
        const __m256i keyBytes =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key.data() + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done),
                            _mm256_xor_si256(_mm256_xor_si256(running, carry), keyBytes));
        carry = _mm256_xor_si256(
            carry, _mm256_xor_si256(halves, _mm256_permute2x128_si256(halves, halves, 0x01)));
        k += 32;
        if (k == key.size()) k = 0;
    }
    state = static_cast<unsigned char>(_mm256_extract_epi8(carry, 0));
    return done;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

std::string FileCipher::KeyBlock(bool mixPrevious, std::size_t streamSize) const {
    const std::size_t keySize = m_key.size();
    const std::size_t unit = std::lcm(keySize, std::size_t{32});
    const std::size_t wanted = std::min(streamSize, kKeyBlockMinimum);
    const std::size_t size = unit * ((wanted + unit - 1) / unit);
    std::string block(size, '\0');
    // One key's length from the current offset, then copies of what is there so far.
    for (std::size_t i = 0, k = m_keyIndex; i < keySize; ++i) {
        char byte = m_key[k];
        if (mixPrevious) byte = static_cast<char>(byte ^ m_key[k == 0 ? keySize - 1 : k - 1]);
        block[i] = byte;
        if (++k == keySize) k = 0;
    }
    for (std::size_t filled = keySize; filled < size;) {
        const std::size_t copied = std::min(filled, size - filled);
        std::memcpy(block.data() + filled, block.data(), copied);
        filled += copied;
    }
    return block;
}

void FileCipher::Encipher(const char* in, char* out, std::size_t size) {
    if (size < kWordPathMinimum || std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = static_cast<char>(Encipher(static_cast<unsigned char>(in[i])));
        }
        return;
    }
    // Thirty-two bytes at once where the processor has AVX2, else eight: the running XOR
    // inside a word takes three shifts, and only the word's last byte carries over to the
    // next word, so the serial chain is one XOR per word instead of one per byte.
    const std::string key = KeyBlock(false, size);
    std::size_t done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) done = EncipherBlocks32(in, out, key, size, m_state);
#endif
    // What is left after the vectors, or everything without them, a word at a time from
    // the place in the key block where the stream stands.
    std::uint64_t carry = m_state * kEveryByte;
    while (size - done >= sizeof(std::uint64_t)) {
        const std::size_t keyAt = done % key.size();
        const std::size_t run = std::min(key.size() - keyAt, (size - done) & ~std::size_t{7});
        for (std::size_t j = 0; j < run; j += sizeof(std::uint64_t)) {
            std::uint64_t running = LoadWord(in + done + j);
            running ^= running << 8;
            running ^= running << 16;
            running ^= running << 32;
            StoreWord(out + done + j, running ^ carry ^ LoadWord(key.data() + keyAt + j));
            carry ^= (running >> 56) * kEveryByte;
        }
        done += run;
    }
    m_state = static_cast<unsigned char>(carry);
    Advance(done);
    for (; done < size; ++done) {
        out[done] = static_cast<char>(Encipher(static_cast<unsigned char>(in[done])));
    }
}

void FileCipher::Decipher(const char* in, char* out, std::size_t size) {
    if (size < kWordPathMinimum) {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = static_cast<char>(Decipher(static_cast<unsigned char>(in[i])));
        }
        return;
    }
    // Cipher byte XOR key byte is the running XOR after that byte, so a plain byte is two
    // neighbouring cipher bytes and their two key bytes: nothing carries from one byte to
    // the next, and the bytes go 32 at a time, in two vector registers.
    out[0] = static_cast<char>(Decipher(static_cast<unsigned char>(in[0])));
    const std::string key = KeyBlock(true, size - 1);  // from the second byte on
    std::size_t done = 1;
    while (size - done >= 2 * sizeof(Bytes16)) {
        const std::size_t run = std::min(key.size(), (size - done) & ~(2 * sizeof(Bytes16) - 1));
        for (std::size_t j = 0; j < run; j += 2 * sizeof(Bytes16)) {
            const char* cipher = in + done + j;
            const char* keyBytes = key.data() + j;
            const Bytes16 low = Load16(cipher) ^ Load16(cipher - 1) ^ Load16(keyBytes);
            const Bytes16 high = Load16(cipher + 16) ^ Load16(cipher + 15) ^ Load16(keyBytes + 16);
            Store16(out + done + j, low);
            Store16(out + done + j + 16, high);
        }
        done += run;
    }
    Advance(done - 1);
    const std::size_t lastKeyIndex = (m_keyIndex + m_key.size() - 1) % m_key.size();
    m_state = static_cast<unsigned char>(in[done - 1] ^ m_key[lastKeyIndex]);
    for (; done < size; ++done) {
        out[done] = static_cast<char>(Decipher(static_cast<unsigned char>(in[done])));
    }
}

}  // namespace ardo
