#include "base/StringTokenizer.h"

#include <stdexcept>

StringTokenizer::StringTokenizer(const std::wstring &text, const std::wstring &separators)
{
    Assign(text, separators);
}

void StringTokenizer::Assign(const std::wstring &text, const std::wstring &separators)
{
    this->text = text;
    this->separators = separators;
    Split();
}

void StringTokenizer::Split()
{
    tokens.clear();
    size_t start = text.find_first_not_of(separators);
    while (start != std::wstring::npos) {
        size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos)
            break;
        start = text.find_first_not_of(separators, end);
    }
    count = tokens.size();
}

std::wstring StringTokenizer::Token(size_t index) const
{
    // A caller that skipped its count test gets an exception, not a walk
    // past the end of the list.
    if (index >= tokens.size())
        throw std::out_of_range("StringTokenizer: token index out of range");
    auto it = tokens.begin();
    for (size_t i = 0; i < index; ++i)
        ++it;
    return *it;
}
