// TextToNumber.h - the library's conversion of a text into a number: "0x"
// anywhere reads hexadecimal from the third character on, a lower-case h
// anywhere is removed and the rest read as hexadecimal, anything else is a
// signed decimal (wrapping to two's complement). Leading digits are taken.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when not even one digit can be read; what() is "Invalid conversion".
class ConversionError : public std::runtime_error {
public:
    ConversionError() : std::runtime_error("Invalid conversion") {}
};

uint32_t TextToNumber(const std::wstring &text);
