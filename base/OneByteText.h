// OneByteText.h - the byte form of the library's texts, which is what the
// runtime's "C" locale gives: each wide character below 256 is the byte of
// its value. A character of 256 or above has no byte form; the text ends
// there. In the library's text files a line feed is also carriage return
// and line feed.
#pragma once

#include <string>
#include <string_view>

// Appends the byte form of text to bytes; false when a character of 256 or
// above cut the text short.
bool AppendOneByteChars(std::wstring_view text, std::string &bytes);
// The same with the line feeds of a text file.
bool AppendOneByteText(std::wstring_view text, std::string &bytes);
