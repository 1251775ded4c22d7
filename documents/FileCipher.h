#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ardo {

// The text every encoded test file starts with.
inline constexpr std::string_view kEncodedMagic = "<Encoded Q-File>";
// The smallest encoded file that can be deciphered: the magic, the password block and at
// least one byte of body.
inline constexpr std::size_t kMinEncodedFileSize = 38;

// The running-XOR stream cipher of encoded test files. It runs over the bytes after the
// magic: the password block first, then the body, without a reset in between. Each byte is
// combined with the key byte at its stream offset and with the running XOR of all plain bytes
// before it, so one changed filler byte changes every byte of the body after it.
class FileCipher {
public:
    // The key must not be empty; it is not copied.
    explicit FileCipher(std::string_view key) : m_key(key) {}

    unsigned char Encipher(unsigned char plain) {
        const unsigned char cipher = NextKeyByte() ^ plain ^ m_state;
        m_state ^= plain;
        return cipher;
    }

    unsigned char Decipher(unsigned char cipher) {
        const unsigned char plain = NextKeyByte() ^ cipher ^ m_state;
        m_state ^= plain;
        return plain;
    }

    // The same, over size bytes from in to out, which must not overlap; the stream goes on
    // from where the last call left it.
    void Encipher(const char* in, char* out, std::size_t size);
    void Decipher(const char* in, char* out, std::size_t size);

private:
    unsigned char NextKeyByte() {
        const auto byte = static_cast<unsigned char>(m_key[m_keyIndex]);
        if (++m_keyIndex == m_key.size()) m_keyIndex = 0;
        return byte;
    }

    // The key from the current offset on, repeated to a whole number of keys that is also
    // a whole number of vectors, so that a block of it lines up with any block of the
    // stream, and about as long as the stream needs. With mixPrevious, each byte is XORed
    // with the key byte before it.
    std::string KeyBlock(bool mixPrevious, std::size_t streamSize) const;
    // Moves the stream offset on by size bytes.
    void Advance(std::size_t size) {
        m_keyIndex = (m_keyIndex + size % m_key.size()) % m_key.size();
    }

    std::string_view m_key;
    std::size_t m_keyIndex = 0;  // the stream offset modulo the key's length
    // The running XOR of the plain bytes so far, which is also the last cipher byte XOR its
    // key byte.
    unsigned char m_state = 0;
};

}  // namespace ardo
