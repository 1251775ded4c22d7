#include "text/Cp866.h"

#include <array>

namespace ardo {

namespace {

// Windows-1251 bytes for the CP866 bytes 0xB0 to 0xDF (pseudo-graphics) and 0xF0 to 0xFF.
constexpr std::array<char, 48> kBoxDrawing = {
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',  // B0-BF
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '-', '+', '+',  // C0-CF
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',  // D0-DF
};

// Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ NBSP. The bullet operator becomes the middle dot, the square
// root 'v' and the black square '#', as Windows-1251 has neither.
constexpr std::array<unsigned char, 16> kTail = {
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xB7, 0xB7, 'v', 0xB9, 0xA4, '#', 0xA0,
};

}  // namespace

char Cp866ToCp1251(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) return byte;
    if (c < 0xB0) return static_cast<char>(c + 0x40);  // А to Я, а to п
    if (c < 0xE0) return kBoxDrawing[c - 0xB0];
    if (c < 0xF0) return static_cast<char>(c + 0x10);  // р to я
    return static_cast<char>(kTail[c - 0xF0]);
}

void Cp866ToCp1251InPlace(std::string& text) {
    for (char& c : text) c = Cp866ToCp1251(c);
}

}  // namespace ardo
