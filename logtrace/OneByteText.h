// OneByteText.h - the byte form of the library's text files: each wide
// character below 256 is the byte of its value and a line feed is carriage
// return and line feed. A character of 256 or above has no byte form; the
// text ends there.
#pragma once

#include <string>

// Appends the byte form of text to bytes; false when a character of 256 or
// above cut the text short.
bool AppendOneByteText(const std::wstring &text, std::string &bytes);
