#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardo {

// Numbers in text as files, pages and exchange formats write them: a point before the
// decimals whatever the locale. strtod and printf follow the program's numeric locale,
// which the desktop program takes from the user's environment, and a Russian one reads and
// writes a decimal comma.

// The number the text starts with, after any blanks, as strtod reads it in the C locale: an
// optional sign, digits with an optional point and decimals, an optional exponent ("-33.3",
// "+50", ".5", "1e2"); what follows it is not looked at. Nothing when no number starts
// there or when it lies beyond a double's range.
std::optional<double> ReadDecimal(std::string_view text);

// The value with at most that many significant digits, as printf's "%.<digits>g" writes it
// in the C locale: 33.3333333 with 5 digits is "33.333", 100 is "100", 0.0000001 "1e-07".
std::string WriteSignificant(double value, int digits);

// The value with that many decimals, as printf's "%.<decimals>f" writes it in the C locale.
std::string WriteFixed(double value, int decimals);

}  // namespace ardo
