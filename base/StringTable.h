// StringTable.h - the library's string tables (result-code texts in five
// languages and the line formats of the API call log), and the one-line
// form of a text that is to stand in one line of the log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// Loads string `id` of `language` from the string tables of `module`,
// walking the block itself. True when it exists and is not empty; `text`
// stays unchanged otherwise. Language 0 lets the platform choose.
bool LoadLangString(std::wstring &text, HMODULE module, uint32_t id, uint16_t language);
// The same text where it lies in the module's resources, without a copy;
// empty when it does not exist or is empty.
std::wstring_view LangString(HMODULE module, uint32_t id, uint16_t language);

// Replaces every line feed by a blank in place; returns how many.
int32_t ReplaceLineFeeds(std::wstring &text);
