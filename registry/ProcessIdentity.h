// ProcessIdentity.h - who the process runs as, where that changes which
// named objects it sees: a LocalSystem service shares the Global namespace
// with the processes of every session, but not their session namespaces.
#pragma once

// The process token's user is LocalSystem (S-1-5-18). Any failing step
// counts as not LocalSystem.
bool RunsAsLocalSystem();

// The test that the in-use markers take. Tests replace it, since no test
// process runs as LocalSystem.
using LocalSystemTest = bool (*)();
extern LocalSystemTest g_runsAsLocalSystem;
