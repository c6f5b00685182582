// Splits any text at any separator set and checks what the tokens must be.
#include <cstdlib>

#include "FuzzInput.h"
#include "base/StringTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const std::wstring separators = input.Text(input.Byte() % 4);
    const std::wstring text = input.Text();

    StringTokenizer tokenizer(text, separators);
    if (tokenizer.count != tokenizer.tokens.size())
        std::abort();

    // The tokens are the text with its separators taken out, in order, none
    // of them empty and none holding a separator.
    std::wstring joined;
    for (size_t i = 0; i < tokenizer.count; ++i) {
        const std::wstring token = tokenizer.Token(i);
        if (token.empty() || token.find_first_of(separators) != std::wstring::npos)
            std::abort();
        joined += token;
    }
    std::wstring kept;
    for (wchar_t c : text)
        if (separators.find(c) == std::wstring::npos)
            kept += c;
    if (joined != kept)
        std::abort();

    // Splitting again gives the same tokens.
    const auto before = tokenizer.tokens;
    tokenizer.Split();
    if (tokenizer.tokens != before)
        std::abort();
    return 0;
}
