#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/FileCipher.h"

namespace ardo {
namespace {

// Bytes of every value, in an order without a short period.
std::string MixedBytes(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The stream one byte at a time: the cipher's plain definition.
std::string ByteByByte(std::string_view key, const std::string& in, bool encipher) {
    FileCipher cipher(key);
    std::string out;
    for (const char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<char>(encipher ? cipher.Encipher(byte) : cipher.Decipher(byte));
    }
    return out;
}

// The stream in blocks of the given sizes, the last block taking what is left.
std::string InBlocks(std::string_view key, const std::string& in, bool encipher,
                     const std::vector<std::size_t>& blocks) {
    FileCipher cipher(key);
    std::string out(in.size(), '\0');
    std::size_t done = 0;
    for (std::size_t i = 0; done < in.size(); ++i) {
        const std::size_t size =
            i < blocks.size() ? std::min(blocks[i], in.size() - done) : in.size() - done;
        if (encipher) {
            cipher.Encipher(in.data() + done, out.data() + done, size);
        } else {
            cipher.Decipher(in.data() + done, out.data() + done, size);
        }
        done += size;
    }
    return out;
}

// The block calls take shortcuts over words and vectors; every split of the stream, with
// keys shorter and longer than a word and the key of encoded files' length, must give the
// same bytes as going byte by byte, both ways.
TEST(FileCipherTest, BlocksGiveTheBytesOfTheByteByByteStream) {
    const std::vector<std::string> keys = {"k", "abc", MixedBytes(56), MixedBytes(1500)};
    const std::vector<std::vector<std::size_t>> splits = {
        {}, {21}, {1}, {7, 9}, {64, 1}, {65, 63, 1000}, {3000}, {21, 16, 17}, {96, 33, 1120}};
    for (const std::size_t size :
         {0u, 1u, 15u, 63u, 64u, 65u, 95u, 96u, 100u, 1024u, 2241u, 4099u}) {
        const std::string plain = MixedBytes(size);
        for (const std::string& key : keys) {
            const std::string cipher = ByteByByte(key, plain, true);
            ASSERT_EQ(ByteByByte(key, cipher, false), plain);
            for (const auto& blocks : splits) {
                SCOPED_TRACE("size " + std::to_string(size) + ", key of " +
                             std::to_string(key.size()) + ", first block " +
                             std::to_string(blocks.empty() ? size : blocks[0]));
                EXPECT_EQ(InBlocks(key, plain, true, blocks), cipher);
                EXPECT_EQ(InBlocks(key, cipher, false, blocks), plain);
            }
        }
    }
}

}  // namespace
}  // namespace ardo
