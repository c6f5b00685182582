// What the first driver-client call of a process does: it reads the debug-
// log settings from the registry (current user, else local machine) and
// creates or opens the driver mutex. Each case runs in a fresh process of
// its own, watched as its debugger to see the debugger output too. This
// test itself never calls the driver client, so that no process holds the
// driver mutex while it runs.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DebugLogFiles.h"
#include "SimClient.h"
#include "TempDirectory.h"
#include "base/Tarnivella.h"

namespace {

std::wstring Probe() { return SiblingProgram(L"core_driver_probe.exe"); }

class FirstCall : public SimTest {
protected:
    MirvaneSettingsScope settings_;
};

// ---------------------------------------------------------------------------
// Settings

struct Dirs {
    TempDirectory a{L"a"};
    TempDirectory b{L"b"};
};

struct SettingsCase {
    const char *name;
    std::function<void(const Dirs &)> write;
    int level;
    // The directory taken: "" none, "a" or "b", or a text of its own.
    std::string path;
    const char *fileIn;  // "a", "b" or nullptr: where Mirvane.log appears
};

const std::wstring kNowhere = L"C:\\mirvane_does_not_exist\\logs";

const SettingsCase kSettingsCases[] = {
    {"NoKeyAnywhere", [](const Dirs &) {}, -1, "", nullptr},
    {"CurrentUser",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 2);
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", d.a.path());
         SetMirvaneDword(HKEY_LOCAL_MACHINE, L"LogLevel", 1);
         SetMirvaneString(HKEY_LOCAL_MACHINE, L"LogPath", d.b.path());
     },
     2, "a", "a"},
    {"LevelOfTheUserKeepsTheMachineUnread",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 2);
         SetMirvaneString(HKEY_LOCAL_MACHINE, L"LogPath", d.b.path());
     },
     2, "", nullptr},
    {"LevelZeroOfTheUserKeepsTheMachineUnread",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 0);
         SetMirvaneDword(HKEY_LOCAL_MACHINE, L"LogLevel", 3);
         SetMirvaneString(HKEY_LOCAL_MACHINE, L"LogPath", d.b.path());
     },
     -1, "", nullptr},
    {"LevelAboveThreeIsRefusedWithItsPath",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 5);
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", d.a.path());
     },
     -1, "", nullptr},
    {"UserLevelThatIsNoDwordReadsTheMachine",
     [](const Dirs &d) {
         SetMirvaneString(HKEY_CURRENT_USER, L"LogLevel", L"2");
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", d.a.path());
         SetMirvaneDword(HKEY_LOCAL_MACHINE, L"LogLevel", 1);
         SetMirvaneString(HKEY_LOCAL_MACHINE, L"LogPath", d.b.path());
     },
     1, "b", "b"},
    {"NegativeUserLevelReadsTheMachineForBothValues",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 0xFFFFFFFF);
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", d.a.path());
         SetMirvaneDword(HKEY_LOCAL_MACHINE, L"LogLevel", 3);
     },
     3, "", nullptr},
    {"PathThatIsNoStringIsNotTaken",
     [](const Dirs &d) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", d.a.path(), REG_EXPAND_SZ);
     },
     1, "", nullptr},
    {"PathThatCannotBeOpenedIsKept",
     [](const Dirs &) {
         SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
         SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", kNowhere);
     },
     1, Utf8(kNowhere), nullptr},
};

TEST_F(FirstCall, ReadsTheSettings)
{
    for (const SettingsCase &c : kSettingsCases) {
        SCOPED_TRACE(c.name);
        DeleteMirvaneSettings(HKEY_CURRENT_USER);
        DeleteMirvaneSettings(HKEY_LOCAL_MACHINE);
        Dirs dirs;
        c.write(dirs);
        sim::ScriptStatus(ZEKO_USB, ZEKO_FN_STATUS, 0);
        DebuggedChildResult child = RunChildDebugged(Probe(), L"config");
        ASSERT_EQ(child.exitCode, 0u) << child.output;

        const std::string path = c.path == "a" ? dirs.a.Utf8() : c.path == "b" ? dirs.b.Utf8() : c.path;
        EXPECT_EQ(OutputValues(child.output, "level"),
                  std::vector<std::string>{std::to_string(c.level)});
        EXPECT_EQ(OutputValues(child.output, "path"), std::vector<std::string>{path});
        EXPECT_EQ(OutputValues(child.output, "param149"),
                  std::vector<std::string>{std::to_string(c.level < 0 ? 0 : c.level)});
        EXPECT_EQ(FileExists(dirs.a.File(L"Mirvane.log")), c.fileIn && c.fileIn[0] == 'a');
        EXPECT_EQ(FileExists(dirs.b.File(L"Mirvane.log")), c.fileIn && c.fileIn[0] == 'b');

        // What the log wrote: one start banner to the debugger at once; with
        // a directory that can be opened a second one, also to the file.
        std::vector<std::string> debugger = DebuggerLines(child.debugOutput);
        if (c.level < 0) {
            EXPECT_EQ(debugger, std::vector<std::string>{});
            continue;
        }
        const unsigned long pid = std::stoul(OutputValues(child.output, "pid").at(0));
        std::vector<std::string> banner = ExpectedStartBanner(c.level, pid, "core_driver_probe.exe");
        std::vector<std::string> run = {Masked("CreateMutex succeeded"),
                                        Masked("zeko_usb: Device opened")};
        if (c.level == 1) {
            run.push_back(Masked("zeko_usb: ZEKO_Status"));
            run.push_back(Masked("zeko_usb: ZEKO_GetParam"));
        } else {
            run.push_back(Masked("zeko_usb: ZEKO_Status -Enter  hw=1"));
            run.push_back(Masked("zeko_usb: ZEKO_Status -Leave  OK"));
            run.push_back(Masked("zeko_usb: ZEKO_GetParam -Enter  size=16, type=149"));
            run.push_back(Masked("zeko_usb: ZEKO_GetParam -Leave  OK"));
        }
        std::vector<std::string> expectedDebugger = banner;
        if (!path.empty() && c.fileIn) {
            expectedDebugger.insert(expectedDebugger.end(), banner.begin(), banner.end());
            std::vector<std::string> file = banner;
            file.insert(file.end(), run.begin(), run.end());
            EXPECT_EQ(ReadLogLines((c.fileIn[0] == 'a' ? dirs.a : dirs.b).File(L"Mirvane.log")),
                      file);
        }
        if (!path.empty() && !c.fileIn)
            expectedDebugger.push_back("Cannot open Debug Log file " + path +
                                       "\\Mirvane.log, error = No such file or directory");
        expectedDebugger.insert(expectedDebugger.end(), run.begin(), run.end());
        EXPECT_EQ(debugger, expectedDebugger);
    }
}

// ---------------------------------------------------------------------------
// One directory for two processes

TEST_F(FirstCall, TheFirstProcessKeepsTheFileAndTheSecondLogsToTheDebuggerOnly)
{
    TempDirectory dir(L"shared");
    const std::string path = dir.Utf8();
    TestEvent held, release;
    ChildProcess first;
    ASSERT_TRUE(first.Start(L"core_driver_probe.exe", L"log-to \"" + dir.path() + L"\" " +
                                                          held.name() + L" " + release.name()));
    ASSERT_TRUE(held.WaitWhile(first));

    DebuggedChildResult second =
        RunChildDebugged(Probe(), L"log-to \"" + dir.path() + L"\"");
    release.Set();
    ASSERT_EQ(first.Wait().value_or(0xFFFFFFFF), 0u);
    ASSERT_EQ(second.exitCode, 0u) << second.output;
    EXPECT_EQ(OutputValues(second.output, "setLevel"), std::vector<std::string>{"0"});
    EXPECT_EQ(OutputValues(second.output, "setPath"), std::vector<std::string>{"8000"})
        << "the file is the first process's";

    // The second process's lines reach its debugger, and only there.
    const unsigned long secondPid = std::stoul(OutputValues(second.output, "pid").at(0));
    std::vector<std::string> debugger = ExpectedStartBanner(1, secondPid, "core_driver_probe.exe");
    debugger.push_back(Masked("zeko_usb: ZEKO_SetParam"));
    debugger.push_back("Cannot open Debug Log file " + path + "\\Mirvane.log, error = " +
                       std::strerror(EACCES));
    debugger.push_back(Masked("zeko_usb: Device opened"));
    debugger.push_back(Masked("zeko_usb: ZEKO_Status"));
    EXPECT_EQ(DebuggerLines(second.debugOutput), debugger);

    std::vector<std::string> lines = ReadLogLines(dir.File(L"Mirvane.log"));
    ASSERT_FALSE(lines.empty());
    const std::string processLine = lines.size() > 2 ? lines[2] : "";
    const std::string pidText = processLine.substr(processLine.find('=') + 1);
    const unsigned long firstPid = std::stoul(pidText);
    EXPECT_NE(firstPid, secondPid);
    std::vector<std::string> file = ExpectedStartBanner(1, firstPid, "core_driver_probe.exe");
    file.push_back(Masked("zeko_usb: Device opened"));
    file.push_back(Masked("zeko_usb: ZEKO_Status"));
    EXPECT_EQ(lines, file);
}

// ---------------------------------------------------------------------------
// The driver mutex

TEST_F(FirstCall, AMutexThatCannotBeCreatedIsTriedAgainAtEachCall)
{
    TempDirectory dir(L"nomutex");
    SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
    SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", dir.path());

    // An object of another kind holds the name.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"Global\\CanApiMutex");
    ASSERT_NE(squatter, nullptr);
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_STATUS, 0);
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_STATUS, 0);
    ChildResult child = RunChild(Probe(), L"status 2");
    CloseHandle(squatter);
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_EQ(OutputValues(child.output, "status"), (std::vector<std::string>{"0", "0"}))
        << "the calls run without the mutex";
    const unsigned long pid = std::stoul(OutputValues(child.output, "pid").at(0));
    std::vector<std::string> expected = ExpectedStartBanner(1, pid, "core_driver_probe.exe");
    for (const char *line : {"CreateMutex failed. LastError: 6", "zeko_usb: Device opened",
                             "zeko_usb: ZEKO_Status", "CreateMutex failed. LastError: 6",
                             "zeko_usb: ZEKO_Status"})
        expected.push_back(Masked(line));
    std::vector<std::string> lines = ReadLogLines(dir.File(L"Mirvane.log"));
    EXPECT_EQ(lines, expected);

    // With the name free, the next process creates the mutex once.
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_STATUS, 0);
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_STATUS, 0);
    child = RunChild(Probe(), L"status 2");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    const unsigned long second = std::stoul(OutputValues(child.output, "pid").at(0));
    std::vector<std::string> next = ExpectedStartBanner(1, second, "core_driver_probe.exe");
    for (const char *line : {"CreateMutex succeeded", "zeko_usb: Device opened",
                             "zeko_usb: ZEKO_Status", "zeko_usb: ZEKO_Status"})
        next.push_back(Masked(line));
    lines = ReadLogLines(dir.File(L"Mirvane.log"));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + std::min(lines.size(), expected.size()),
                                       lines.end()),
              next);
}

}  // namespace
