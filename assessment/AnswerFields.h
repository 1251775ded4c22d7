#pragma once

#include <string>

namespace ardo {

// The names of the fields a test page sends for the question types beyond choices, page
// question k. A slot s is the s-th answer as the page shows it, in the order drawn for
// the sitting; which answer stands there travels as its token, never as its place in the
// test.
inline std::string TypedFieldName(int k) {
    return "Q" + std::to_string(k) + "T";
}
inline std::string SlotFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "I" + std::to_string(s);
}
inline std::string PlaceFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "P" + std::to_string(s);
}
inline std::string PairFieldName(int k, int s) {
    return "Q" + std::to_string(k) + "M" + std::to_string(s);
}

}  // namespace ardo
