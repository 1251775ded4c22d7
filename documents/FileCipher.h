#pragma once

#include <cstddef>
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

private:
    unsigned char NextKeyByte() {
        const auto byte = static_cast<unsigned char>(m_key[m_keyIndex]);
        if (++m_keyIndex == m_key.size()) m_keyIndex = 0;
        return byte;
    }

    std::string_view m_key;
    std::size_t m_keyIndex = 0;  // the stream offset modulo the key's length
    unsigned char m_state = 0;
};

}  // namespace ardo
