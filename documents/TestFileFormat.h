#pragma once

namespace ardo {

// The stored form of a test file, as the first bytes of the file tell it: plain markup, the
// encoded form that hides a test from a glance, a version 1.0 data file, or the sealed form
// that only the teacher's password opens.
enum class TestFileFormat { Unknown = 0, Plain = 1, Encoded = 2, Legacy = 3, Sealed = 4 };

}  // namespace ardo
