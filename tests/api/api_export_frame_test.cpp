// The frame of every export, as an application sees it: handle rules,
// null and faulting pointers, and a lock that is free after every call.
#include <windows.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BadMemory.h"
#include "SimClient.h"
#include "Tarnivella.h"

namespace {

class ExportFrame : public SimTest {};

// A call from another thread completes: the API lock is not held.
bool LockIsFree()
{
    TARNI_STATUS r = 0xFFFFFFFF;
    std::thread([&] { r = CAN_Reset(0); }).join();
    return r == ZEKO_ERROR_ILLCLIENT;
}

TEST_F(ExportFrame, HandleRules)
{
    struct Case {
        TARNI_HANDLE handle;
        TARNI_STATUS status;  // CAN_GetStatus and CAN_Reset without any channel
    };
    const Case cases[] = {
        {0x51, ZEKO_ERROR_NOT_INITIALIZED},   // valid: USB channel 1, not initialised here
        {0x151, ZEKO_ERROR_NOT_INITIALIZED},  // high byte cut: USB channel 1
        {0x501, ZEKO_ERROR_NOT_INITIALIZED},
        {0x810, ZEKO_ERROR_NOT_INITIALIZED},  // LAN channel 16
        {0x21, ZEKO_ERROR_NOT_INITIALIZED},
        {0x811, ZEKO_ERROR_ILLCLIENT},        // cut to 0x11: device type 1
        {0x109, ZEKO_ERROR_ILLCLIENT},        // device type 1 has no channels
        {0x29, ZEKO_ERROR_ILLCLIENT},         // ISA has 8 channels
        {0x701, ZEKO_ERROR_ILLCLIENT},        // virtual: no channels
        {0x500, ZEKO_ERROR_ILLCLIENT},        // index 0
        {0, ZEKO_ERROR_ILLCLIENT},            // no channel
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CAN_GetStatus(c.handle), c.status) << std::hex << c.handle;
        EXPECT_EQ(CAN_Reset(c.handle), c.status) << std::hex << c.handle;
        EXPECT_EQ(CAN_FilterMessages(c.handle, 0, 0x7FF, 0), c.status) << std::hex << c.handle;
    }
    EXPECT_EQ(CAN_Uninitialize(0), ZEKO_ERROR_OK);  // every channel: there are none
    EXPECT_EQ(CAN_Uninitialize(0x51), ZEKO_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(CAN_Uninitialize(0x811), ZEKO_ERROR_ILLCLIENT);
    EXPECT_EQ(CAN_Initialize(0, ZEKO_BAUD_500K, 0, 0, 0), ZEKO_ERROR_ILLCLIENT);
    EXPECT_EQ(CAN_InitializeFD(0, "f_clock=80000000"), ZEKO_ERROR_ILLCLIENT);
    EXPECT_EQ(CAN_GetValue(0x811, ZEKO_DEVICE_ID, nullptr, 0), ZEKO_ERROR_ILLCLIENT);
    EXPECT_EQ(CAN_SetValue(0x811, ZEKO_DEVICE_ID, nullptr, 0), ZEKO_ERROR_ILLCLIENT);
}

TEST_F(ExportFrame, NullAndFaultingPointersLeaveTheLockFree)
{
    BadMemory bad;
    CanMessage message{};
    CanMessageFD messageFd{};
    TARNI_HANDLE found = 0;
    struct Case {
        const char *name;
        TARNI_STATUS expected;
        TARNI_STATUS actual;
    };
    const Case cases[] = {
        // Buffers of channels that this process has not initialised are
        // never looked at: the look-up comes first.
        {"Read null", ZEKO_ERROR_NOT_INITIALIZED, CAN_Read(0x51, nullptr, nullptr)},
        {"Read 0x10", ZEKO_ERROR_NOT_INITIALIZED, CAN_Read(0x51, BadMemory::Low<CanMessage>(), BadMemory::Low<CanTimestamp>())},
        {"ReadFD null", ZEKO_ERROR_NOT_INITIALIZED, CAN_ReadFD(0x51, nullptr, nullptr)},
        {"Write 0x10", ZEKO_ERROR_NOT_INITIALIZED, CAN_Write(0x51, BadMemory::Low<CanMessage>())},
        {"WriteFD no access", ZEKO_ERROR_NOT_INITIALIZED, CAN_WriteFD(0x51, bad.NoAccess<CanMessageFD>())},
        {"Read bad handle", ZEKO_ERROR_ILLCLIENT, CAN_Read(0x811, &message, nullptr)},
        {"WriteFD bad handle", ZEKO_ERROR_ILLCLIENT, CAN_WriteFD(0x811, &messageFd)},
        // Texts are read before anything else: a faulting one is caught by
        // the outer guard.
        {"InitializeFD 0x10", ZEKO_ERROR_UNKNOWN, CAN_InitializeFD(0x51, BadMemory::Low<const char>())},
        {"InitializeFD no access", ZEKO_ERROR_UNKNOWN, CAN_InitializeFD(0x51, bad.NoAccess<const char>())},
        {"LookUp text 0x10", ZEKO_ERROR_UNKNOWN, CAN_LookUpChannel(BadMemory::Low<const char>(), &found)},
        {"LookUp null buffer", ZEKO_ERROR_ILLPARAMVAL, CAN_LookUpChannel("devicetype=zeko_usb", nullptr)},
        {"LookUp read-only buffer", ZEKO_ERROR_UNKNOWN, CAN_LookUpChannel("devicetype=zeko_usb", bad.ReadOnly<TARNI_HANDLE>())},
        {"ErrorText null", ZEKO_ERROR_ILLPARAMVAL, CAN_GetErrorText(0x20, 0x09, nullptr)},
        {"GetValue bad handle", ZEKO_ERROR_ILLCLIENT, CAN_GetValue(0x811, ZEKO_API_VERSION, BadMemory::Low(), 100)},
        {"SetValue bad handle", ZEKO_ERROR_ILLCLIENT, CAN_SetValue(0x811, ZEKO_API_VERSION, nullptr, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
        EXPECT_TRUE(LockIsFree()) << c.name;
    }
}

TEST_F(ExportFrame, ManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (CAN_GetStatus(0x51) != ZEKO_ERROR_NOT_INITIALIZED)
                    ++wrong[t];
                if (CAN_Reset(0x811) != ZEKO_ERROR_ILLCLIENT)
                    ++wrong[t];
            }
        });
    }
    for (auto &t : threads)
        t.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
    EXPECT_TRUE(LockIsFree());
}

}  // namespace
