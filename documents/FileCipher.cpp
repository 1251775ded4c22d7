#include "documents/FileCipher.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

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
    // Eight bytes at once: the running XOR inside a word takes three shifts, and only the
    // word's last byte carries over to the next word, so the serial chain is one XOR per
    // word instead of one per byte.
    const std::string key = KeyBlock(false, size);
    std::uint64_t carry = m_state * kEveryByte;
    std::size_t done = 0;
    while (size - done >= sizeof(std::uint64_t)) {
        const std::size_t run = std::min(key.size(), (size - done) & ~std::size_t{7});
        for (std::size_t j = 0; j < run; j += sizeof(std::uint64_t)) {
            std::uint64_t running = LoadWord(in + done + j);
            running ^= running << 8;
            running ^= running << 16;
            running ^= running << 32;
            StoreWord(out + done + j, running ^ carry ^ LoadWord(key.data() + j));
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
