// AuthenticatedUsersSecurity.h - the security descriptor of the library's
// machine-wide objects (driver mutex, instance mutex and blocks, in-use
// markers): one access-allowed entry, GENERIC_ALL for Authenticated Users
// (S-1-5-11), so that every user's processes can open them.
#pragma once

#include <windows.h>

#include "base/UniqueHandle.h"

class AuthenticatedUsersSecurity {
public:
    AuthenticatedUsersSecurity();
    AuthenticatedUsersSecurity(const AuthenticatedUsersSecurity &) = delete;
    AuthenticatedUsersSecurity &operator=(const AuthenticatedUsersSecurity &) = delete;

    // False when a step of building the descriptor failed.
    bool ok() const { return ok_; }
    // Handles made with these are never inherited by child processes.
    SECURITY_ATTRIBUTES *attributes() { return &sa_; }

private:
    UniqueSid sid_;
    UniqueLocalMem acl_;
    SECURITY_DESCRIPTOR sd_{};
    SECURITY_ATTRIBUTES sa_{};
    bool ok_ = false;
};
