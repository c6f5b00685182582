#include "api/parameters/ParameterTable.h"

#include <initializer_list>
#include <iterator>

namespace {

using S = ReadScope;
using F = SetForm;
using V = SetValueField;

constexpr uint16_t kAllTypes = 0xFFFF;
constexpr uint16_t Types(std::initializer_list<int> types)
{
    uint16_t bits = 0;
    for (int t : types)
        bits = static_cast<uint16_t>(bits | 1u << t);
    return bits;
}
constexpr uint16_t kNotIsaNorDongle = kAllTypes & ~Types({ZEKO_ISA, ZEKO_DNG});

// One row per number, 1 to 45 in order, then 129 and 130.
constexpr ParameterInfo kParameters[] = {
    {1, L"ZEKO_DEVICE_ID", S::OwnElseProbe, Types({ZEKO_PCI, ZEKO_USB, ZEKO_LAN}),
     ZEKO_ERROR_ILLPARAMTYPE, Preset::None, L"ZEKO_DEVICE_ID", F::Number, V::Decimal},
    {2, L"ZEKO_5VOLTS_POWER", S::OwnElseProbe, Types({ZEKO_USB, ZEKO_PCCARD}),
     ZEKO_ERROR_ILLPARAMTYPE, Preset::None, L"ZEKO_5VOLTS_POWER", F::Number, V::Decimal},
    {3, L"ZEKO_RECEIVE_EVENT", S::Own, 0, 0, Preset::None, L"ZEKO_RECEIVE_EVENT", F::Number64,
     V::Hex32},
    {4, L"ZEKO_MESSAGE_FILTER", S::Own, 0, 0, Preset::None, L"ZEKO_MESSAGE_FILTER", F::Number,
     V::Decimal},
    {5, L"ZEKO_API_VERSION", S::AnyHandle, 0, 0, Preset::None, L"ZEKO_API_VERSION", F::NotSet,
     V::None},
    {6, L"ZEKO_CHANNEL_VERSION", S::AnyChannel, 0, 0, Preset::None, L"ZEKO_CHANNEL_VERSION",
     F::NotSet, V::None},
    {7, L"ZEKO_BUSOFF_AUTORESET", S::Own, 0, 0, Preset::None, L"ZEKO_BUSOFF_AUTORESET",
     F::Number, V::Decimal},
    {8, L"ZEKO_LISTEN_ONLY", S::OwnElsePreset, 0, 0, Preset::ListenOnly, L"ZEKO_LISTEN_ONLY",
     F::Number, V::Decimal},
    {9, L"ZEKO_LOG_LOCATION", S::Library, 0, 0, Preset::None, L"ZEKO_LOG_LOCATION", F::Text,
     V::Text},
    {10, L"ZEKO_LOG_STATUS", S::Library, 0, 0, Preset::None, L"ZEKO_LOG_STATUS", F::Number,
     V::Decimal},
    {11, L"ZEKO_LOG_CONFIGURE", S::Library, 0, 0, Preset::None, L"ZEKO_LOG_CONFIGURE", F::Number,
     V::Decimal},
    {12, L"ZEKO_LOG_TEXT", S::NotRead, 0, 0, Preset::None, nullptr, F::Text, V::Text},
    {13, L"ZEKO_CHANNEL_CONDITION", S::AnyChannel, 0, 0, Preset::None, L"ZEKO_CHANNEL_CONDITION",
     F::NotSet, V::None},
    {14, L"ZEKO_HARDWARE_NAME", S::OwnElseProbe, kNotIsaNorDongle, ZEKO_ERROR_NOT_ALLOWED,
     Preset::None, L"ZEKO_HARDWARE_NAME", F::NotSet, V::None},
    {15, L"ZEKO_RECEIVE_STATUS", S::OwnElsePreset, 0, 0, Preset::ReceiveStatus,
     L"ZEKO_RECEIVE_STATUS", F::Number, V::Decimal},
    {16, L"ZEKO_CONTROLLER_NUMBER", S::OwnElseProbe, kNotIsaNorDongle, ZEKO_ERROR_NOT_ALLOWED,
     Preset::None, L"ZEKO_CONTROLLER_NUMBER", F::NotSet, V::None},
    {17, L"ZEKO_TRACE_LOCATION", S::Own, 0, 0, Preset::None, L"ZEKO_TRACE_LOCATION", F::Text,
     V::Text},
    {18, L"ZEKO_TRACE_STATUS", S::Own, 0, 0, Preset::None, L"ZEKO_TRACE_STATUS", F::Number,
     V::Decimal},
    {19, L"ZEKO_TRACE_SIZE", S::Own, 0, 0, Preset::None, L"ZEKO_TRACE_SIZE", F::Number,
     V::Decimal},
    {20, L"ZEKO_TRACE_CONFIGURE", S::Own, 0, 0, Preset::None, L"ZEKO_TRACE_CONFIGURE", F::Number,
     V::Decimal},
    {21, L"ZEKO_CHANNEL_IDENTIFYING", S::UsbIdentification, 0, 0, Preset::None,
     L"ZEKO_CHANNEL_IDENTIFYING", F::Number, V::Decimal},
    {22, L"ZEKO_CHANNEL_FEATURES", S::OwnElseFeatures, 0, 0, Preset::None,
     L"ZEKO_CHANNEL_FEATURES", F::NotSet, V::None},
    {23, L"ZEKO_BITRATE_ADAPTING", S::OwnElsePreset, 0, 0, Preset::BitrateAdapting,
     L"ZEKO_BITRATE_ADAPTING", F::Number, V::Decimal},
    {24, L"ZEKO_BITRATE_INFO", S::OwnElseTemporary, 0, 0, Preset::None, L"ZEKO_BITRATE_INFO",
     F::NotSet, V::None},
    {25, L"ZEKO_BITRATE_INFO_FD", S::OwnElseTemporaryFD, 0, 0, Preset::None,
     L"ZEKO_BITRATE_INFO_FD", F::NotSet, V::None},
    {26, L"ZEKO_BUSSPEED_NOMINAL", S::Own, 0, 0, Preset::None, L"ZEKO_BUSSPEED_NOMINAL",
     F::NotSet, V::None},
    {27, L"ZEKO_BUSSPEED_DATA", S::Own, 0, 0, Preset::None, L"ZEKO_BUSSPEED_DATA", F::NotSet,
     V::None},
    {28, L"ZEKO_IP_ADDRESS", S::OwnElseProbe, Types({ZEKO_LAN}), ZEKO_ERROR_ILLPARAMTYPE,
     Preset::None, L"ZEKO_IP_ADDRESS", F::NotSet, V::None},
    {29, L"ZEKO_LAN_SERVICE_STATUS", S::Library, 0, 0, Preset::None, L"ZEKO_LAN_SERVICE_STATUS",
     F::NotSet, V::None},
    {30, L"ZEKO_ALLOW_STATUS_FRAMES", S::Own, 0, 0, Preset::None, L"ZEKO_ALLOW_STATUS_FRAMES",
     F::Number, V::Decimal},
    {31, L"ZEKO_ALLOW_RTR_FRAMES", S::Own, 0, 0, Preset::None, L"ZEKO_ALLOW_RTR_FRAMES",
     F::Number, V::Decimal},
    {32, L"ZEKO_ALLOW_ERROR_FRAMES", S::Own, 0, 0, Preset::None, L"ZEKO_ALLOW_ERROR_FRAMES",
     F::Number, V::Decimal},
    {33, L"ZEKO_INTERFRAME_DELAY", S::Own, 0, 0, Preset::None, L"ZEKO_INTERFRAME_DELAY",
     F::Number, V::Decimal},
    {34, L"ZEKO_ACCEPTANCE_FILTER_11BIT", S::Own, 0, 0, Preset::None,
     L"ZEKO_ACCEPTANCE_FILTER_11BIT", F::Number64, V::Hidden},
    {35, L"ZEKO_ACCEPTANCE_FILTER_29BIT", S::Own, 0, 0, Preset::None,
     L"ZEKO_ACCEPTANCE_FILTER_29BIT", F::Number64, V::Hidden},
    // The reading side's text spells these two differently.
    {36, L"ZEKO_IO_DIGITAL_CONFIGURATION", S::Own, 0, 0, Preset::None,
     L"ZEKO_PARAM_IO_DIGITAL_CONFIG", F::Number, V::Hidden},
    {37, L"ZEKO_IO_DIGITAL_VALUE", S::Own, 0, 0, Preset::None, L"ZEKO_PARAM_IO_DIGITAL_VALUE",
     F::Number, V::Hidden},
    {38, L"ZEKO_IO_DIGITAL_SET", S::NotRead, 0, 0, Preset::None, nullptr, F::Number, V::Hidden},
    {39, L"ZEKO_IO_DIGITAL_CLEAR", S::NotRead, 0, 0, Preset::None, nullptr, F::Number, V::Hidden},
    {40, L"ZEKO_PARAM_IO_ANALOG_VALUE", S::Own, 0, 0, Preset::None, L"ZEKO_PARAM_IO_ANALOG_VALUE",
     F::NotSet, V::None},
    {41, L"ZEKO_FIRMWARE_VERSION", S::Own, 0, 0, Preset::None, L"ZEKO_FIRMWARE_VERSION",
     F::NotSet, V::None},
    {42, L"ZEKO_ATTACHED_CHANNELS_COUNT", S::Library, 0, 0, Preset::None,
     L"ZEKO_ATTACHED_CHANNELS_COUNT", F::NotSet, V::None},
    {43, L"ZEKO_ATTACHED_CHANNELS", S::Library, 0, 0, Preset::None, L"ZEKO_ATTACHED_CHANNELS",
     F::NotSet, V::None},
    {44, L"ZEKO_ALLOW_ECHO_FRAMES", S::Own, 0, 0, Preset::None, L"ZEKO_ALLOW_ECHO_FRAMES",
     F::Number, V::Decimal},
    {45, L"ZEKO_DEVICE_PART_NUMBER", S::OwnElseProbe, kAllTypes, 0, Preset::None,
     L"ZEKO_DEVICE_PART_NUMBER", F::NotSet, V::None},
    // No log names of their own: the fallback and Unknown Parameter texts.
    {129, L"ZEKO_ALLOW_ECHO_FRAMES_NOCHECK", S::Own, 0, 0, Preset::None, nullptr, F::Number,
     V::None},
    {130, L"ZEKO_USE_HARDWARE_STATUS", S::Own, 0, 0, Preset::None, nullptr, F::Number, V::None},
};

constexpr bool RowsInOrder()
{
    for (size_t i = 0; i < 45; ++i)
        if (kParameters[i].number != i + 1)
            return false;
    return std::size(kParameters) == 47 && kParameters[45].number == 129 &&
           kParameters[46].number == 130;
}
static_assert(RowsInOrder(), "one row per number: 1 to 45, 129, 130");

}  // namespace

const ParameterInfo *FindParameter(uint8_t number)
{
    if (number >= 1 && number <= 45)
        return &kParameters[number - 1];
    if (number == 129 || number == 130)
        return &kParameters[number - 129 + 45];
    return nullptr;
}
