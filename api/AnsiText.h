// AnsiText.h - 8-bit texts of the application and the drivers, converted
// with the thread's ANSI code page.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string &text);
std::wstring AnsiToWide(const char *text);  // null gives the empty text
std::string WideToAnsi(const std::wstring &text);
