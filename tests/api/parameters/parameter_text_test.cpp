#include <gtest/gtest.h>

#include "api/parameters/ParameterTable.h"
#include "api/parameters/ParameterText.h"

namespace {

// Every number: whether it is read, its reading and setting texts for handle 0x501, buffer
// 0x12345678, length 4 and the number 1 (or the text "C:\logs"). Empty:
// the number has no text of its own on that side.
struct TextCase {
    uint8_t number;
    bool read;
    const wchar_t *get;
    const wchar_t *set;
};

const TextCase kTextCases[] = {
    {1, true, L"ZEKO_DEVICE_ID (1)", L"ZEKO_DEVICE_ID (1), Buffer: 0x12345678 [1]"},
    {2, true, L"ZEKO_5VOLTS_POWER (2)", L"ZEKO_5VOLTS_POWER (2), Buffer: 0x12345678 [1]"},
    {3, true, L"ZEKO_RECEIVE_EVENT (3)", L"ZEKO_RECEIVE_EVENT (3), Buffer: 0x12345678 [0x00000001]"},
    {4, true, L"ZEKO_MESSAGE_FILTER (4)", L"ZEKO_MESSAGE_FILTER (4), Buffer: 0x12345678 [1]"},
    {5, true, L"ZEKO_API_VERSION (5)", nullptr},
    {6, true, L"ZEKO_CHANNEL_VERSION (6)", nullptr},
    {7, true, L"ZEKO_BUSOFF_AUTORESET (7)", L"ZEKO_BUSOFF_AUTORESET (7), Buffer: 0x12345678 [1]"},
    {8, true, L"ZEKO_LISTEN_ONLY (8)", L"ZEKO_LISTEN_ONLY (8), Buffer: 0x12345678 [1]"},
    {9, true, L"ZEKO_LOG_LOCATION (9)", L"ZEKO_LOG_LOCATION (9), Buffer: 0x12345678 [C:\\logs]"},
    {10, true, L"ZEKO_LOG_STATUS (10)", L"ZEKO_LOG_STATUS (10), Buffer: 0x12345678 [1]"},
    {11, true, L"ZEKO_LOG_CONFIGURE (11)", L"ZEKO_LOG_CONFIGURE (11), Buffer: 0x12345678 [1]"},
    {12, false, nullptr, L"ZEKO_LOG_TEXT (12), Buffer: 0x12345678 [C:\\logs]"},
    {13, true, L"ZEKO_CHANNEL_CONDITION (13)", nullptr},
    {14, true, L"ZEKO_HARDWARE_NAME (14)", nullptr},
    {15, true, L"ZEKO_RECEIVE_STATUS (15)", L"ZEKO_RECEIVE_STATUS (15), Buffer: 0x12345678 [1]"},
    {16, true, L"ZEKO_CONTROLLER_NUMBER (16)", nullptr},
    {17, true, L"ZEKO_TRACE_LOCATION (17)", L"ZEKO_TRACE_LOCATION (17), Buffer: 0x12345678 [C:\\logs]"},
    {18, true, L"ZEKO_TRACE_STATUS (18)", L"ZEKO_TRACE_STATUS (18), Buffer: 0x12345678 [1]"},
    {19, true, L"ZEKO_TRACE_SIZE (19)", L"ZEKO_TRACE_SIZE (19), Buffer: 0x12345678 [1]"},
    {20, true, L"ZEKO_TRACE_CONFIGURE (20)", L"ZEKO_TRACE_CONFIGURE (20), Buffer: 0x12345678 [1]"},
    {21, true, L"ZEKO_CHANNEL_IDENTIFYING (21)",
     L"ZEKO_CHANNEL_IDENTIFYING (21), Buffer: 0x12345678 [1]"},
    {22, true, L"ZEKO_CHANNEL_FEATURES (22)", nullptr},
    {23, true, L"ZEKO_BITRATE_ADAPTING (23)", L"ZEKO_BITRATE_ADAPTING (23), Buffer: 0x12345678 [1]"},
    {24, true, L"ZEKO_BITRATE_INFO (24)", nullptr},
    {25, true, L"ZEKO_BITRATE_INFO_FD (25)", nullptr},
    {26, true, L"ZEKO_BUSSPEED_NOMINAL (26)", nullptr},
    {27, true, L"ZEKO_BUSSPEED_DATA (27)", nullptr},
    {28, true, L"ZEKO_IP_ADDRESS (28)", nullptr},
    {29, true, L"ZEKO_LAN_SERVICE_STATUS (29)", nullptr},
    {30, true, L"ZEKO_ALLOW_STATUS_FRAMES (30)",
     L"ZEKO_ALLOW_STATUS_FRAMES (30), Buffer: 0x12345678 [1]"},
    {31, true, L"ZEKO_ALLOW_RTR_FRAMES (31)", L"ZEKO_ALLOW_RTR_FRAMES (31), Buffer: 0x12345678 [1]"},
    {32, true, L"ZEKO_ALLOW_ERROR_FRAMES (32)", L"ZEKO_ALLOW_ERROR_FRAMES (32), Buffer: 0x12345678 [1]"},
    {33, true, L"ZEKO_INTERFRAME_DELAY (33)", L"ZEKO_INTERFRAME_DELAY (33), Buffer: 0x12345678 [1]"},
    {34, true, L"ZEKO_ACCEPTANCE_FILTER_11BIT (34)",
     L"ZEKO_ACCEPTANCE_FILTER_11BIT (34), Buffer: 0x12345678 [XxXxXxX]"},
    {35, true, L"ZEKO_ACCEPTANCE_FILTER_29BIT (35)",
     L"ZEKO_ACCEPTANCE_FILTER_29BIT (35), Buffer: 0x12345678 [XxXxXxX]"},
    {36, true, L"ZEKO_PARAM_IO_DIGITAL_CONFIG (36)",
     L"ZEKO_IO_DIGITAL_CONFIGURATION (36), Buffer: 0x12345678 [XxXxXxX]"},
    {37, true, L"ZEKO_PARAM_IO_DIGITAL_VALUE (37)",
     L"ZEKO_IO_DIGITAL_VALUE (37), Buffer: 0x12345678 [XxXxXxX]"},
    {38, false, nullptr, L"ZEKO_IO_DIGITAL_SET (38), Buffer: 0x12345678 [XxXxXxX]"},
    {39, false, nullptr, L"ZEKO_IO_DIGITAL_CLEAR (39), Buffer: 0x12345678 [XxXxXxX]"},
    {40, true, L"ZEKO_PARAM_IO_ANALOG_VALUE (40)", nullptr},
    {41, true, L"ZEKO_FIRMWARE_VERSION (41)", nullptr},
    {42, true, L"ZEKO_ATTACHED_CHANNELS_COUNT (42)", nullptr},
    {43, true, L"ZEKO_ATTACHED_CHANNELS (43)", nullptr},
    {44, true, L"ZEKO_ALLOW_ECHO_FRAMES (44)", L"ZEKO_ALLOW_ECHO_FRAMES (44), Buffer: 0x12345678 [1]"},
    {45, true, L"ZEKO_DEVICE_PART_NUMBER (45)", nullptr},
    {129, true, nullptr, nullptr},
    {130, true, nullptr, nullptr},
};

SetValueArg ArgFor(const ParameterInfo *info)
{
    SetValueArg arg;
    if (info && info->setForm == SetForm::Text)
        arg.text = L"C:\\logs";
    else
        arg.number = 1;
    return arg;
}

TEST(ParameterText, EveryNumberOnBothSides)
{
    for (const TextCase &c : kTextCases) {
        const ParameterInfo *info = FindParameter(c.number);
        ASSERT_NE(info, nullptr) << int(c.number);
        EXPECT_EQ(info->number, c.number);
        EXPECT_EQ(IsReadParameter(info), c.read) << int(c.number);

        std::wstring get = GetValueNamedText(info, 0x501, 0x12345678, 4);
        if (c.get)
            EXPECT_EQ(get, std::wstring(L"Channel: 0x501, Parameter: ") + c.get +
                               L", Buffer: 0x12345678, BufferLength: 4");
        else
            EXPECT_EQ(get, L"") << int(c.number);

        std::wstring set = SetValueNamedText(info, 0x501, 0x12345678, ArgFor(info), 4);
        if (c.set)
            EXPECT_EQ(set, std::wstring(L"Channel: 0x501, Parameter: ") + c.set +
                               L", BufferLength: 4");
        else
            EXPECT_EQ(set, L"") << int(c.number);
    }
}

TEST(ParameterText, NumbersWithoutEntry)
{
    const uint8_t numbers[] = {0, 46, 100, 128, 131, 255};
    for (uint8_t n : numbers)
        EXPECT_EQ(FindParameter(n), nullptr) << int(n);
    EXPECT_EQ(GetValueNamedText(nullptr, 0x501, 0, 4), L"");
    EXPECT_EQ(SetValueNamedText(nullptr, 0x501, 0, SetValueArg{}, 4), L"");
    // Settable numbers: those with a set form. Everything else answers 0x4000.
    const uint8_t notSet[] = {5, 6, 13, 14, 16, 22, 24, 25, 26, 27, 28, 29, 40, 41, 42, 43, 45};
    for (uint8_t n : notSet)
        EXPECT_FALSE(IsSetParameter(FindParameter(n))) << int(n);
    EXPECT_TRUE(IsSetParameter(FindParameter(129)));
    EXPECT_TRUE(IsSetParameter(FindParameter(130)));
}

TEST(ParameterText, FallbackAndUnknownTexts)
{
    EXPECT_EQ(GetValueFallbackText(0x501, 129, 0xABCDEF01, 16),
              L"Channel: 0x501, Parameter: 129, Buffer: 0xABCDEF01, BufferLength: 16");
    EXPECT_EQ(SetValueUnknownText(0x500, 8, 0, 4),
              L"Channel: 0x500, Unknown Parameter: 8, Buffer: 0x00000000, BufferLength: 4");
    // The handle takes at least two digits; the length is signed.
    EXPECT_EQ(GetValueFallbackText(0, 0, 1, 0x80000000u),
              L"Channel: 0x00, Parameter: 0, Buffer: 0x00000001, BufferLength: -2147483648");
    EXPECT_EQ(SetValueUnknownText(0x7, 255, 0, 0xFFFFFFFFu),
              L"Channel: 0x07, Unknown Parameter: 255, Buffer: 0x00000000, BufferLength: -1");
}

struct ValueFieldCase {
    uint8_t number;
    SetValueArg arg;
    const wchar_t *field;
};

const ValueFieldCase kValueFieldCases[] = {
    {ZEKO_LOG_STATUS, {0xFFFFFFFFu, L""}, L"[-1]"},               // signed decimal
    {ZEKO_LOG_STATUS, {0x80000000u, L""}, L"[-2147483648]"},
    {ZEKO_RECEIVE_EVENT, {0x1122334455667788ull, L""}, L"[0x55667788]"},  // low 32 bits
    {ZEKO_LOG_TEXT, {0, L"100% %s %d"}, L"[100% %s %d]"},         // a text is no format
    {ZEKO_LOG_LOCATION, {0, L""}, L"[]"},
    {ZEKO_ACCEPTANCE_FILTER_11BIT, {0x7FF00000003ull, L""}, L"[XxXxXxX]"},
};

TEST(ParameterText, ValueFields)
{
    for (const ValueFieldCase &c : kValueFieldCases) {
        std::wstring text = SetValueNamedText(FindParameter(c.number), 0x00, 0, c.arg, 8);
        EXPECT_NE(text.find(std::wstring(L"0x00000000 ") + c.field + L", BufferLength: 8"),
                  std::wstring::npos)
            << int(c.number) << " " << std::string(text.begin(), text.end());
    }
}

}  // namespace
