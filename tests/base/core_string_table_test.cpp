// The string-table walk and the line-feed replacement, on the tables that
// this executable carries as the library does.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/StringTable.h"

namespace {

struct LoadCase {
    uint32_t id;
    uint16_t language;
    const wchar_t *text;  // null: not found, the text stays as it was
};

const LoadCase kLoadCases[] = {
    {104, 0x09, L"No Error"},
    {103, 0x09, L"Tarnivella"},   // the module name: English only
    {103, 0x07, nullptr},
    {96, 0x09, nullptr},          // entry 0 of the name's block is absent
    {111, 0x0C, L"La queue de r\u00E9ception est vide "},
    {112, 0x10, L"La coda di ricezione \u00E8 stato letto troppo tardi"},  // next block, entry 0
    {131, 0x07, L"Eine Operation wurde erfolgreich durchgef\u00FChrt, aber "
                L"Unregelm\u00E4\u00DFigkeiten wurden registriert"},
    {132, 0x09, nullptr},         // past the texts, same block
    {199, 0x09, nullptr},
    {200, 0x0A, L"[%04d]  ENTRADA  '%s'"},
    {207, 0x10, L"[%04d]  UTENTE  '%s'"},  // the last entry of a short block
    {208, 0x09, nullptr},         // no block at all
    {104, 0x19, nullptr},         // no table of that language
    {0xFFFFFFFFu, 0x09, nullptr},
};

TEST(LoadLangString, WalksTheBlock)
{
    HMODULE module = GetModuleHandleW(nullptr);
    for (const LoadCase &c : kLoadCases) {
        std::wstring text = L"unchanged";
        EXPECT_EQ(LoadLangString(text, module, c.id, c.language), c.text != nullptr)
            << c.id << " " << c.language;
        EXPECT_EQ(text, c.text ? c.text : L"unchanged") << c.id << " " << c.language;
    }
}

// The line formats of the API call log in every table, exactly: their
// blanks, quotes and accented letters are part of the log's lines.
struct FormatRow {
    uint32_t id;
    const wchar_t *formats[5];  // German, English, Spanish, French, Italian
};

const FormatRow kFormatRows[] = {
    {200, {L"[%04d]  EINGANG  '%s'",
           L"[%04d]  ENTRY  '%s'",
           L"[%04d]  ENTRADA  '%s'",
           L"[%04d]  ENTREE  '%s'",
           L"[%04d]  ENTRATA  '%s'"}},
    {201, {L"[%04d]  AUSGANG  '%s' -   ERGEBNIS: 0x%02X",
           L"[%04d]  EXIT  '%s' -   RESULT: 0x%02X",
           L"[%04d]  SALIDA  %s -   RESULTADO: 0x%02X",
           L"[%04d]  SORTIE  '%s' -   RESULTAT: 0x%02X",
           L"[%04d]  USCITA  %s -   RISULTATO: 0x%02X"}},
    {202, {L"[%04d]    PARAMETER von %s - %s",
           L"[%04d]    PARAMETERS of %s: %s",
           L"[%04d]    PARAMETROS de %s: %s",
           L"[%04d]    PARAMETRES  de %s: %s",
           L"[%04d]    PARAMETRI di %s: %s"}},
    {203, {L"[%04d]      KANAL  0x%02X (%s) %s",
           L"[%04d]      CHANNEL  0x%02X (%s) %s",
           L"[%04d]      CANAL  0x%02X (%s) %s",
           L"[%04d]      CANAL  0x%02X (%s) %s",
           L"[%04d]      CANALE  0x%02X (%s) %s"}},
    {204, {L"[%04d]  AUSNAHME  %d (0x%X) in %s: %s",
           L"[%04d]  EXCEPTION  %d (0x%X) in %s: %s ",
           L"[%04d]  EXCEPCION  %d (0x%X) en %s: %s",
           L"[%04d]  EXCEPTION  %d (0x%X) en %s: %s",
           L"[%04d]  ECCEZIONE  %d (0x%X) in %s: %s"}},
    {205, {L"[%04d]  PFAD  wird ge\u00E4ndert zu '%s'",
           L"[%04d]  PATH  changing to '%s'",
           L"[%04d]  DIRECTORIO  cambiar\u00E1 a '%s'",
           L"[%04d]  CHEMIN  est chang\u00E9 en '%s'",
           L"[%04d]  PATH  \u00E8 stato cambiato in '%s'"}},
    {206, {L"[%04d]  PFAD  wurde ge\u00E4ndert von '%s'",
           L"[%04d]  PATH  changed from '%s'",
           L"[%04d]  DIRECTORIO  cambi\u00F3 de '%s'",
           L"[%04d]  CHEMIN  a \u00E9t\u00E9 modifi\u00E9 par '%s'",
           L"[%04d]  PATH  \u00E8 stato cambiato da '%s'"}},
    {207, {L"[%04d]  BENUTZER  '%s'",
           L"[%04d]  USER  '%s'",
           L"[%04d]  USUARIO  '%s'",
           L"[%04d]  UTILISATEUR  '%s'",
           L"[%04d]  UTENTE  '%s'"}},
};

TEST(LoadLangString, LogFormatsInEveryLanguage)
{
    const uint16_t languages[5] = {0x07, 0x09, 0x0A, 0x0C, 0x10};
    HMODULE module = GetModuleHandleW(nullptr);
    for (const FormatRow &row : kFormatRows) {
        for (int l = 0; l < 5; ++l) {
            std::wstring text;
            EXPECT_TRUE(LoadLangString(text, module, row.id, languages[l]))
                << row.id << " " << languages[l];
            EXPECT_EQ(text, row.formats[l]) << row.id << " " << languages[l];
        }
    }
}

TEST(ReplaceLineFeeds, OnlyLineFeedsBecomeBlanks)
{
    struct Case {
        const wchar_t *in;
        const wchar_t *out;
        int32_t count;
    };
    const Case cases[] = {
        {L"Driver 4.2\r\nBuild 7\r\n", L"Driver 4.2\r Build 7\r ", 2},
        {L"a\n\nb", L"a  b", 2},
        {L"no line feed", L"no line feed", 0},
        {L"", L"", 0},
    };
    for (const Case &c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(ReplaceLineFeeds(text), c.count);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
