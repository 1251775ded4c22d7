#pragma once

#include <string>
#include <string_view>

namespace ardo {

// The Windows-1251 byte for a byte of code page 866 (the DOS code page of Russian systems).
// Letters, Ё/ё, the Ukrainian and Belarusian letters, the degree, middle dot, numero, currency
// and no-break space signs map to their Windows-1251 bytes; the pseudo-graphic characters,
// which Windows-1251 lacks, become an ASCII look-alike: '|' for vertical lines, '-' for
// horizontal ones, '+' for corners and junctions, '#' for blocks and shades. Bytes below 128
// are unchanged.
char Cp866ToCp1251(char byte);

// Converts a whole text byte by byte, in place.
void Cp866ToCp1251InPlace(std::string& text);

}  // namespace ardo
