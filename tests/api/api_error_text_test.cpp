// CAN_GetErrorText through the export: every code's text in all five
// languages, byte for byte, and the codes, languages and buffers that have
// no text.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/BadMemory.h"
#include "support/LogFiles.h"

namespace {

// The texts as the caller receives them: one byte per character (Latin-1).
// The table holds them in UTF-8.
std::string Latin1(const char *utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), n);
    std::string bytes;
    for (wchar_t c : wide) {
        if (c == L'\0')
            break;
        EXPECT_LT(static_cast<unsigned>(c), 256u) << utf8;
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return bytes;
}

const TARNI_WORD kLanguages[5] = {0x07, 0x09, 0x0A, 0x0C, 0x10};

struct TextRow {
    TARNI_STATUS code;
    const char *texts[5];  // German, English, Spanish, French, Italian
};

const TextRow kTextRows[] = {
    {0x0, {"Kein Fehler",
              "No Error",
              "Sin errores",
              "Aucune erreur",
              "Senza errori"}},
    {0x1, {"Der Sendepuffer im Controller ist voll",
              "The transmit buffer in CAN controller is full",
              "El buffer de transmisión del controlador CAN está lleno",
              "Le buffer de transmission dans le contrôleur CAN est plein",
              "Il buffer di trasmissione del controllore CAN è pieno"}},
    {0x2, {"Der CAN-Controller wurde zu spät gelesen",
              "The CAN controller was read too late",
              "El controlador CAN se leyó muy tarde",
              "Le contrôleur CAN a été lu trop tard",
              "Il controllore CAN è stato letto troppo tardi"}},
    {0x4, {"Bus-Fehler: Ein Fehlerzähler hat die \"light\" Obergrenze erreicht bzw. überschritten",
              "Bus error: an error counter reached the 'light' limit",
              "Error en el Bus : Un contador de errores alcanzó el límite 'light'",
              "Erreur de bus: un compteur d'erreurs a atteint la limite 'light'",
              "Errore di Bus: un contatore di errore ha raggiunto il limite 'light'"}},
    {0x8, {"Bus-Fehler: Ein Fehlerzähler hat die \"heavy\"/\"warning\"\" Obergrenze erreicht bzw. überschritten",
              "Bus error: an error counter reached the 'heavy'/'warning' limit",
              "Error en el Bus : Un contador de errores alcanzó el límite 'heavy'/'warning'",
              "Erreur de bus: un compteur d'erreurs a atteint la limite 'heavy'/'warning'",
              "Errore di Bus: un contatore di errore ha raggiunto il limite 'heavy'/'warning'"}},
    {0x10, {"Bus-Fehler: Der CAN-Controller ist im BusOff- Zustand",
              "Bus error: the CAN controller is in bus-off state",
              "Error en el Bus : El controlador CAN se encuentra en el estado 'bus-off'",
              "Erreur de bus: le contrôleur CAN est passé à l'état 'bus-off'",
              "Errore di Bus: il controllore CAN è in 'bus-off' stato"}},
    {0x4001C, {"Ein Busfehler ist aufgetreten",
              "A bus-error has occured",
              "A ocurrido un error en el Bus",
              "Une erreur de bus a été détectée",
              "Vi è stato un errore di bus"}},
    {0x20, {"Die Empfangsqueue ist leergelesen",
              "The receive queue is empty",
              "La cola de recepción de mensajes está vacía",
              "La queue de réception est vide ",
              "La coda di ricezione è vuota"}},
    {0x40, {"Die Empfangsqueue wurde zu spät gelesen",
              "The receive queue was read too late",
              "La cola de recepción de mensajes fué leída demasiado tarde",
              "La queue de réception a été lue trop tard",
              "La coda di ricezione è stato letto troppo tardi"}},
    {0x80, {"Die Sendequeue ist voll",
              "The transmit queue is full",
              "La cola de transmisión de mensajes está llena",
              "La queue de transmission est pleine",
              "La coda di trasmissione è piena"}},
    {0x100, {"Der RegisterTest des 82C200 schlug fehl",
              "The test of the CAN controller hardware registers failed (no hardware found)",
              "El test de registro de hardware del controador CAN falló (no se encontró ningún hardware)",
              "Le test du matériel du contrôleur CAN enregistré a échoué (aucun matériel détecté)",
              "La prova della registrazione di un controllore CAN hardware fallito (nessun hardware trovato)"}},
    {0x200, {"Der Treiber ist nicht geladen",
              "The driver is not loaded",
              "El driver no se ha cargado",
              "Le driver n'est pas chargé",
              "Il driver non è caricato"}},
    {0x2000, {"Resource (FIFO, Client, Timeout) nicht erzeugbar",
              "A resource (FIFO, Client, timeout) cannot be created",
              "Algún recurso (FIFO, Client, timeout) no pudo ser creado",
              "Une ressource (FIFO, Client, timeout) ne peut pas être créée",
              "Una risorsa (FIFO, Cliente, timeout) non può essere creato"}},
    {0x4000, {"Parameter ist hier nicht erlaubt/anwendbar",
              "An invalid parameter was specified",
              "El parámetro dado es inválido",
              "Un paramètre invalide a été spécifié",
              "Un parametro non valido è stato specificato"}},
    {0x8000, {"Der Parameterwert ist ungültig",
              "A parameter contains an invalid value",
              "El valor del parámetro dado es inválido",
              "Un paramètre contient une valeur invalide",
              "Un parametro contiene un valore non valido"}},
    {0x1400, {"Der Wert eines Handles (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) ist ungültig",
              "The value of a handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) is invalid",
              "El valor del manejador (handle de: ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) es inválido",
              "La valeur d'un Handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) est incorrecte",
              "Un valore di handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client)  è sbagliato"}},
    {0x1800, {"Der Wert eines Handles (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) ist ungültig",
              "The value of a handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) is invalid",
              "El valor del manejador (handle de: ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) es inválido",
              "La valeur d'un Handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) est incorrecte",
              "Un valore di handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client)  è sbagliato"}},
    {0x1C00, {"Der Wert eines Handles (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) ist ungültig",
              "The value of a handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) is invalid",
              "El valor del manejador (handle de: ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) es inválido",
              "La valeur d'un Handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client) est incorrecte",
              "Un valore di handle (ZEKO-Channel, ZEKO-Hardware, ZEKO-Net, ZEKO-Client)  è sbagliato"}},
    {0x4000000, {"Der ZEKO Kanal ist nicht initialisiert oder der Initialisierungsvorgang ist fehlgeschlagen",
              "A ZEKO Channel has not been initialized yet or the initialization process has failed",
              "El canal ZEKO aún no ha sido inicializado o el proceso de inicialización ha fallado",
              "Un canal ZEKO n'a pas encore été initialisé ou son initialisation a échoué",
              "Un canale ZEKO non è stata inizializzata, o ancora il processo di inizializzazione non è riuscito"}},
    {0x10000, {"Ein unbekannter Fehler ist aufgetreten",
              "An unknown error has occurred",
              "Ha ocurrido un error desconocido",
              "Une erreur inconnue s'est produite",
              "Un errore sconosciuto si è verificato"}},
    {0x400, {"Die ZEKO-Hardware ist bereits von einem ZEKO-Netz belegt",
              "The ZEKO-Hardware is already being used by a ZEKO-Net",
              "El dispositivo (ZEKO-Hardware) ya está siendo utilizado por una red (ZEKO-Net)",
              "Le ZEKO-Hardware est déjà utilisé par un ZEKO-Net",
              "L'ZEKO-Hardware è già in uso da una ZEKO-Net"}},
    {0x800, {"Am ZEKO-Netz ist bereits mindestens ein ZEKO-Client angeschlossen",
              "A ZEKO-Client is already connected to the ZEKO-Net",
              "Un cliente (ZEKO-Client) ya está conectado a la red (ZEKO-Net)",
              "Un ZEKO-Client est déjà connecté au ZEKO-Net",
              "Un ZEKO-Client è già connesso alla ZEKO-Net"}},
    {0x20000, {"Eine empfangene Nachricht ist ungültig",
              "A received message is invalid",
              "Un mensaje recibido no es válido",
              "Un message reçu est invalide",
              "Un messaggio ricevuto non è valido "}},
    {0x80000, {"Der Treiberstatus ist für die versuchte Operation falsch",
              "The driver state is wrong for the attempted operation",
              "El estado del driver es incorrecto para la operación intentada",
              "L'état du driver est incorrect pour l'opération tentée",
              "Lo stato del driver non è corretto per l'operazione tentata"}},
    {0x8000000, {"Ein Vorgang ist aufgrund der aktuellen Konfiguration nicht zulässig",
              "An operation is not allowed due to the current configuration",
              "Una operación no está permitida debido a la configuración actual",
              "Une opération n'est pas autorisée en raison de la configuration actuelle",
              "Un'operazione non è consentita a causa della configurazione corrente"}},
    {0x40000, {"Bus-Fehler: Der CAN-Controller ist im passiven Fehlerzustand",
              "Bus error: The CAN controller is error passive",
              "Error en el Bus: El controlador CAN se encuentra en el estado de error pasivo",
              "Erreur de bus : le contrôleur CAN est en erreur passive",
              "Errore di Bus: il controllore CAN è in condizione errore passiva"}},
    {0x2000000, {"Eine Operation wurde erfolgreich durchgeführt, aber Unregelmäßigkeiten wurden registriert",
              "An operation was successfully carried out, but irregularities were registered",
              "Una operación se realizó con éxito, sin embargo se registraron irregularidades",
              "Une opération a été menée avec succès, mais des irrégularités ont été enregistrées",
              "Un'operazione è stata effettuata con successo, ma le irregolarità sono state registrate"}},
};

// A text of the table, read into a buffer that shows every byte written.
struct Reply {
    TARNI_STATUS result;
    std::string text;        // up to the terminator
    size_t written;          // bytes that differ from the fill, terminator included
};

Reply GetText(TARNI_STATUS code, TARNI_WORD language)
{
    char buffer[300];
    std::memset(buffer, 0x5A, sizeof(buffer));
    Reply reply;
    reply.result = CAN_GetErrorText(code, language, buffer);
    const void *end = std::memchr(buffer, '\0', sizeof(buffer));
    reply.text = end ? std::string(buffer) : std::string();
    reply.written = end ? reply.text.size() + 1 : 0;
    for (size_t i = reply.written; i < sizeof(buffer); ++i)
        EXPECT_EQ(buffer[i], 0x5A) << "byte " << i << " written beyond the terminator";
    return reply;
}

TEST(ErrorText, EveryCodeInEveryLanguage)
{
    for (const TextRow &row : kTextRows) {
        for (int l = 0; l < 5; ++l) {
            Reply reply = GetText(row.code, kLanguages[l]);
            EXPECT_EQ(reply.result, ZEKO_ERROR_OK) << std::hex << row.code << " " << kLanguages[l];
            EXPECT_EQ(reply.text, Latin1(row.texts[l]))
                << std::hex << row.code << " language " << kLanguages[l];
        }
    }
}

TEST(ErrorText, CodesWithoutTextLeaveTheBufferUntouched)
{
    const TARNI_STATUS codes[] = {0x14, 0x1000, 0x100000, 0x1C01, 0x4001D, 0x80000000u,
                                  0xFFFFFFFFu};
    for (TARNI_STATUS code : codes) {
        for (TARNI_WORD language : kLanguages) {
            Reply reply = GetText(code, language);
            EXPECT_EQ(reply.result, ZEKO_ERROR_ILLPARAMVAL) << std::hex << code;
            EXPECT_EQ(reply.written, 0u) << std::hex << code;
        }
    }
}

TEST(ErrorText, NullBufferGives0x8000)
{
    EXPECT_EQ(CAN_GetErrorText(ZEKO_ERROR_OK, 0x09, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_GetErrorText(0x14, 0x09, nullptr), ZEKO_ERROR_ILLPARAMVAL);
}

// Languages other than the five stored ones are the platform's resource
// look-up: a sublanguage finds its primary language's table; the user
// default 0x400 picks the user-interface language like 0 (the test bed pins
// English); a language without a table finds none.
struct LanguageCase {
    TARNI_WORD language;
    TARNI_STATUS result;
    const char *text;
};

const LanguageCase kLanguageCases[] = {
    {0x0407, ZEKO_ERROR_OK, "Kein Fehler"},
    {0x0409, ZEKO_ERROR_OK, "No Error"},
    {0x0C0C, ZEKO_ERROR_OK, "Aucune erreur"},
    {0x0810, ZEKO_ERROR_OK, "Senza errori"},
    {0x0C0A, ZEKO_ERROR_OK, "Sin errores"},
    {0x0019, ZEKO_ERROR_ILLPARAMVAL, nullptr},
    {0x0419, ZEKO_ERROR_ILLPARAMVAL, nullptr},
    {0x0011, ZEKO_ERROR_ILLPARAMVAL, nullptr},
};

TEST(ErrorText, LanguagesOfThePlatform)
{
    for (const LanguageCase &c : kLanguageCases) {
        Reply reply = GetText(ZEKO_ERROR_OK, c.language);
        EXPECT_EQ(reply.result, c.result) << std::hex << c.language;
        if (c.text)
            EXPECT_EQ(reply.text, c.text) << std::hex << c.language;
        else
            EXPECT_EQ(reply.written, 0u) << std::hex << c.language;
    }
}

// Language 0 picks the table of the process's user-interface language;
// the test runs once more in German (tests/CMakeLists.txt).
TEST(ErrorText, LanguageZeroInTheProcessLanguage)
{
    const LANGID language = logtest::ProcessTableLanguage();
    for (const TextRow &row : kTextRows) {
        Reply reply = GetText(row.code, 0);
        int column = 0;
        while (kLanguages[column] != language)
            ++column;
        EXPECT_EQ(reply.result, ZEKO_ERROR_OK);
        EXPECT_EQ(reply.text, Latin1(row.texts[column])) << std::hex << row.code;
    }
}

TEST(ErrorText, LongestTextFitsNinetyNineBytes)
{
    Reply reply = GetText(ZEKO_ERROR_ILLCLIENT, 0x0A);
    EXPECT_EQ(reply.text.size(), 98u);
    EXPECT_EQ(reply.written, 99u);
}

TEST(ErrorText, FaultingBufferGives0x10000)
{
    BadMemory bad;
    for (char *buffer : {bad.NoAccess<char>(), bad.ReadOnly<char>(), BadMemory::Low<char>()})
        EXPECT_EQ(CAN_GetErrorText(ZEKO_ERROR_OK, 0x09, buffer), ZEKO_ERROR_UNKNOWN);
    // A code without text fails before the buffer is touched.
    EXPECT_EQ(CAN_GetErrorText(0x14, 0x09, bad.NoAccess<char>()), ZEKO_ERROR_ILLPARAMVAL);
}

}  // namespace
