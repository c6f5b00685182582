// frames_bench - the cost of one frame through the exports, CAN_Write on one
// channel and CAN_Read of it on another, against its floor: the same two
// device requests sent bare, each with one wait for and release of the
// driver mutex. The two kinds alternate (and swap places every round), each
// pair is timed on its own and the medians are compared.
//
//   build/win/wine-run build/win/bin/frames_bench.exe [frames]
//
// It sets the simulated driver up itself: two USB adapters on one bus.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Tarnivella.h"
#include "driverclient/ZekoWire.h"
#include "sim/SimControl.h"

#include "bench/BenchTiming.h"

namespace {

bool Request(HANDLE device, uint32_t code, const void *in, DWORD inLength, void *out,
             DWORD outLength)
{
    DWORD returned = 0;
    return DeviceIoControl(device, code, const_cast<void *>(in), inLength, out, outLength,
                           &returned, nullptr) != FALSE;
}

bool SetUpSimulatedBus()
{
    HANDLE control = CreateFileA(SIMCTL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (control == INVALID_HANDLE_VALUE)
        return false;
    bool ok = Request(control, SIMCTL_IOCTL(SIMCTL_FN_RESET), nullptr, 0, nullptr, 0);
    SimSetDrivers drivers{1u << ZEKO_USB};
    ok = ok && Request(control, SIMCTL_IOCTL(SIMCTL_FN_SET_DRIVERS), &drivers, sizeof(drivers),
                       nullptr, 0);
    for (uint32_t hw = 1; hw <= 2 && ok; ++hw) {
        SimHardwareConfig config{};
        config.driver = ZEKO_USB;
        config.hw = hw;
        config.props.present = 1;
        config.props.bus = 1;
        std::strcpy(config.props.name, "USB");
        config.props.modeWord = 0x1;
        config.props.firmware[0] = 4;
        config.props.btr0btr1 = ZEKO_BAUD_500K;
        ok = Request(control, SIMCTL_IOCTL(SIMCTL_FN_SET_HARDWARE), &config, sizeof(config),
                     nullptr, 0);
    }
    CloseHandle(control);
    return ok;
}

// The floor's frames travel the bus like the library's but stay out of the
// library's receiving channel, whose filter admits only the library's.
constexpr uint32_t kFloorId = 0x7FF;
constexpr uint32_t kFrameId = 0x123;

// A device of its own with the handshake, and a client of its own on the
// net of the library's first channel. The client registers no identifier
// range, so the bus never fills its queue: its reads find it empty.
struct Floor {
    HANDLE device = INVALID_HANDLE_VALUE;
    HANDLE mutex = nullptr;
    uint8_t client = 0;
    uint8_t net = 0;

    bool Open()
    {
        device = CreateFileA("\\\\.\\zeko_usb", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"Global\\CanApiMutex");
        if (device == INVALID_HANDLE_VALUE || !mutex)
            return false;
        ZekoDriverParamQuery handshake{ZEKO_HANDSHAKE_WORD, ZEKO_DRIVER_PARAM_HANDSHAKE, 0};
        ParamReply reply{};
        ZekoRegisterClientRequest registration{};
        std::strcpy(registration.name, "bench");
        ZekoRegisterClientReply registered{};
        ZekoConnectToNetRequest connect{};
        ZekoConnectToNetReply connected{};
        if (!Request(device, DriverIoctl(ZEKO_FN_GET_DRIVER_PARAM), &handshake, sizeof(handshake),
                     &reply, sizeof(reply)) ||
            !Request(device, DriverIoctl(ZEKO_FN_REGISTER_CLIENT), &registration,
                     sizeof(registration), &registered, sizeof(registered)))
            return false;
        client = registered.client;
        connect.client = client;
        std::strcpy(connect.netName, "Quillmore_USB_16");
        if (!Request(device, DriverIoctl(ZEKO_FN_CONNECT_TO_NET), &connect, sizeof(connect),
                     &connected, sizeof(connected)))
            return false;
        net = connected.net;
        return registered.status == 0 && connected.status == 0;
    }

    void Frame() const
    {
        ZekoWriteRequest write{};
        write.client = client;
        write.net = net;
        write.msg.id = kFloorId;
        write.msg.len = 8;
        StatusReply written{};
        WaitForSingleObject(mutex, INFINITE);
        Request(device, DriverIoctl(ZEKO_FN_WRITE), &write, sizeof(write), &written,
                sizeof(written));
        ReleaseMutex(mutex);
        HandleRequest read{};
        read.handle = client;
        ZekoReadReply reply{};
        WaitForSingleObject(mutex, INFINITE);
        Request(device, DriverIoctl(ZEKO_FN_READ), &read, sizeof(read), &reply, sizeof(reply));
        ReleaseMutex(mutex);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    if (!SetUpSimulatedBus() || CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K, 0, 0, 0) != 0 ||
        CAN_Initialize(ZEKO_USBBUS2, ZEKO_BAUD_500K, 0, 0, 0) != 0 ||
        CAN_FilterMessages(ZEKO_USBBUS2, kFrameId, kFrameId, 0) != 0) {
        std::fprintf(stderr, "frames_bench: no simulated bus\n");
        return 1;
    }
    Floor floor;
    if (!floor.Open()) {
        std::fprintf(stderr, "frames_bench: no device of its own\n");
        return 1;
    }

    CanMessage message{};
    message.ID = kFrameId;
    message.LEN = 8;
    bool allRead = true;
    auto exports = [&] {
        CanMessage sent = message;
        CanMessage received;
        CanTimestamp time;
        CAN_Write(ZEKO_USBBUS1, &sent);
        allRead = CAN_Read(ZEKO_USBBUS2, &received, &time) == ZEKO_ERROR_OK && allRead;
    };
    auto bare = [&] { floor.Frame(); };

    const auto [exportMedian, floorMedian] = AlternatingMedians(frames, exports, bare, 500);
    CAN_Uninitialize(ZEKO_NONEBUS);

    std::printf("frames of each kind:                    %d%s\n", frames,
                allRead ? "" : " (some reads found no frame)");
    std::printf("CAN_Write + CAN_Read median:            %.2f us\n", exportMedian);
    std::printf("floor (two requests + mutex) median:    %.2f us\n", floorMedian);
    std::printf("ratio exports / floor:                  %.3f\n", exportMedian / floorMedian);
    return 0;
}
