// UniqueHandle.h - owners of Windows objects. Each closes its object when
// it goes out of scope; movable, not copyable; early returns are safe.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE h = nullptr) noexcept : h_(h) {}
    UniqueHandle(UniqueHandle &&o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueHandle &operator=(UniqueHandle &&o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;
    ~UniqueHandle() { reset(); }

    void reset(HANDLE h = nullptr) noexcept
    {
        if (valid())
            CloseHandle(h_);
        h_ = h;
    }
    HANDLE release() noexcept { return std::exchange(h_, nullptr); }
    HANDLE get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ && h_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const noexcept { return valid(); }

private:
    HANDLE h_;
};

class UniqueRegKey {
public:
    explicit UniqueRegKey(HKEY k = nullptr) noexcept : k_(k) {}
    UniqueRegKey(UniqueRegKey &&o) noexcept : k_(std::exchange(o.k_, nullptr)) {}
    UniqueRegKey(const UniqueRegKey &) = delete;
    UniqueRegKey &operator=(const UniqueRegKey &) = delete;
    ~UniqueRegKey() { reset(); }

    void reset(HKEY k = nullptr) noexcept
    {
        if (k_)
            RegCloseKey(k_);
        k_ = k;
    }
    HKEY get() const noexcept { return k_; }
    HKEY *put() noexcept
    {
        reset();
        return &k_;
    }
    explicit operator bool() const noexcept { return k_ != nullptr; }

private:
    HKEY k_;
};

// A mapped view of a file mapping.
class UniqueMapView {
public:
    explicit UniqueMapView(void *v = nullptr) noexcept : v_(v) {}
    UniqueMapView(UniqueMapView &&o) noexcept : v_(std::exchange(o.v_, nullptr)) {}
    UniqueMapView(const UniqueMapView &) = delete;
    UniqueMapView &operator=(const UniqueMapView &) = delete;
    ~UniqueMapView() { reset(); }

    void reset(void *v = nullptr) noexcept
    {
        if (v_)
            UnmapViewOfFile(v_);
        v_ = v;
    }
    void *get() const noexcept { return v_; }
    explicit operator bool() const noexcept { return v_ != nullptr; }

private:
    void *v_;
};

// Memory that a system call handed out with LocalAlloc (FormatMessage ...).
class UniqueLocalMem {
public:
    explicit UniqueLocalMem(HLOCAL m = nullptr) noexcept : m_(m) {}
    UniqueLocalMem(const UniqueLocalMem &) = delete;
    UniqueLocalMem &operator=(const UniqueLocalMem &) = delete;
    ~UniqueLocalMem()
    {
        if (m_)
            LocalFree(m_);
    }
    HLOCAL get() const noexcept { return m_; }
    HLOCAL *put() noexcept { return &m_; }

private:
    HLOCAL m_;
};

// A security identifier from AllocateAndInitializeSid.
class UniqueSid {
public:
    explicit UniqueSid(PSID s = nullptr) noexcept : s_(s) {}
    UniqueSid(const UniqueSid &) = delete;
    UniqueSid &operator=(const UniqueSid &) = delete;
    ~UniqueSid()
    {
        if (s_)
            FreeSid(s_);
    }
    PSID get() const noexcept { return s_; }
    PSID *put() noexcept { return &s_; }

private:
    PSID s_;
};

// A C runtime stream (fopen, _wfsopen).
class UniqueFile {
public:
    explicit UniqueFile(FILE *f = nullptr) noexcept : f_(f) {}
    UniqueFile(UniqueFile &&o) noexcept : f_(std::exchange(o.f_, nullptr)) {}
    UniqueFile(const UniqueFile &) = delete;
    UniqueFile &operator=(const UniqueFile &) = delete;
    ~UniqueFile() { reset(); }

    void reset(FILE *f = nullptr) noexcept
    {
        if (f_)
            std::fclose(f_);
        f_ = f;
    }
    FILE *get() const noexcept { return f_; }
    explicit operator bool() const noexcept { return f_ != nullptr; }

private:
    FILE *f_;
};

// A timer of the default timer queue. Deleting it waits for a callback
// that runs, unless told not to: while the process ends such a wait can hang.
class UniqueTimerQueueTimer {
public:
    UniqueTimerQueueTimer() noexcept = default;
    UniqueTimerQueueTimer(const UniqueTimerQueueTimer &) = delete;
    UniqueTimerQueueTimer &operator=(const UniqueTimerQueueTimer &) = delete;
    ~UniqueTimerQueueTimer() { reset(); }

    void reset(bool waitForCallback = true) noexcept
    {
        if (t_)
            DeleteTimerQueueTimer(nullptr, t_, waitForCallback ? INVALID_HANDLE_VALUE : nullptr);
        t_ = nullptr;
    }
    HANDLE *put() noexcept
    {
        reset();
        return &t_;
    }
    explicit operator bool() const noexcept { return t_ != nullptr; }

private:
    HANDLE t_ = nullptr;
};

// Holds a named mutex for the scope, waiting without time limit. A wait
// that reports an abandoned mutex counts as taken: its owner died, and the
// data it guards is whole records only.
class MutexLock {
public:
    explicit MutexLock(HANDLE mutex) noexcept : mutex_(mutex)
    {
        DWORD wait = WaitForSingleObject(mutex_, INFINITE);
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;
    ~MutexLock()
    {
        if (held_)
            ReleaseMutex(mutex_);
    }
    bool held() const noexcept { return held_; }

private:
    HANDLE mutex_;
    bool held_;
};
