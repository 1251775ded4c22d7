#pragma once

namespace ardo {

// The stored form of a test file, as the first bytes of the file tell it.
enum class TestFileFormat { Unknown = 0, Plain = 1, Encoded = 2, Legacy = 3 };

}  // namespace ardo
