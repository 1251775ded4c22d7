#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// The strong protected form of a test file: the test as stored, sealed with authenticated
// encryption (libsodium's secret stream, XChaCha20-Poly1305) under a key that Argon2id derives
// from the teacher's password and a random salt. Without the password the file gives away
// nothing but its title, which the test catalogue lists; a changed byte anywhere, the title
// included, fails the authentication and the file is refused.
//
// The layout, integers little-endian:
//
//   "<Sealed Q-File>\n"    16  magic
//   version                 1  kVersion
//   algorithm               1  kAlgorithm: Argon2id 1.3 and the XChaCha20-Poly1305 stream
//   operations              4  Argon2id passes
//   memory                  4  Argon2id memory in KiB
//   salt                   16
//   key check              16  tells a wrong password from a changed file
//   title size              2
//   title                   n  the test's title, Windows-1251, as TestSource::TestTitle gives it
//   stream header          24
//   pieces                     the test in pieces of kPieceSize bytes (the last one shorter or
//                              empty), each sealed with its 17-byte tag; only the last is final
//
// Everything before the stream header is the header, and every piece carries it as its
// additional data, so neither a piece nor the header can be changed or swapped unnoticed.
class SealedFile {
public:
    static constexpr std::string_view kMagic = "<Sealed Q-File>\n";
    static constexpr unsigned char kVersion = 1;
    static constexpr unsigned char kAlgorithm = 1;
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeyCheckSize = 16;
    static constexpr std::size_t kStreamHeaderSize = 24;
    static constexpr std::size_t kPieceSize = 64 * 1024;
    static constexpr std::size_t kPieceTagSize = 17;
    // The longest title the header holds; a longer one is stored cut.
    static constexpr std::size_t kMaxTitleSize = 0xFFFF;
    // The cost of deriving a key as new files are sealed: libsodium's interactive limits
    // (two passes over 64 MiB, about a tenth of a second), so that starting a test stays
    // quick while each guessed password costs an attacker the same.
    static constexpr std::uint32_t kOperations = 2;
    static constexpr std::uint32_t kMemoryKib = 64 * 1024;
    // The most a file may ask for: a hostile header must not make the program take more
    // memory or time than a school computer has.
    static constexpr std::uint32_t kMaxOperations = 4;
    static constexpr std::uint32_t kMaxMemoryKib = 256 * 1024;

    using Key = std::array<unsigned char, 32>;
    using Salt = std::array<unsigned char, kSaltSize>;
    using KeyCheck = std::array<unsigned char, kKeyCheckSize>;

    struct Header {
        std::uint32_t operations = 0;
        std::uint32_t memoryKib = 0;
        Salt salt{};
        KeyCheck keyCheck{};
        std::string title;
        std::size_t size = 0;  // bytes from the file's start to the stream header
    };

    // True when the bytes begin as a sealed file does.
    static bool HasMagic(std::string_view file) { return file.starts_with(kMagic); }
    // The header of a sealed file, or nothing when it is not whole, names another version
    // or algorithm, or asks for a derivation outside the limits.
    static std::optional<Header> ReadHeader(std::string_view file);

    // The key from the password under the header's salt and limits; nothing when the
    // derivation cannot run (not enough memory).
    static std::optional<Key> DeriveKey(const Header& header, std::string_view password);
    // Overwrites a key that is no longer needed, in a way the compiler keeps.
    static void Wipe(Key& key);
    // Whether the key is the one the file was sealed with (compared in constant time).
    static bool KeyFits(const Header& header, const Key& key);
    // The stored test, or nothing when any byte of the file fails the authentication, the
    // pieces are cut short or something follows the final one.
    static std::optional<std::string> Unseal(std::string_view file, const Header& header,
                                             const Key& key);

    // A sealed file of the stored test under the password, with a new random salt and the
    // derivation limits above; nothing when the derivation cannot run.
    static std::optional<std::string> Seal(std::string_view stored, std::string_view title,
                                           std::string_view password);
    // The same under a key already derived for the header's salt and limits (its title and
    // key check are filled in here). Fuzzing and tests use it to skip the derivation.
    static std::string SealWithKey(std::string_view stored, std::string_view title, Header header,
                                   const Key& key);
};

}  // namespace ardo
