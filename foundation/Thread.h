// Owner of a kernel handle, and the base of an object that does one piece of
// work on a thread of its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "LinkedList.h"  // VBitmask

// Owns one kernel handle and closes it on destruction. The handle may be
// read on one thread while another clears it, so it is held atomically.
class VHandle {
public:
    VHandle() = default;
    explicit VHandle(HANDLE initial) { Set(initial); }
    virtual ~VHandle() { Close(); }

    VHandle(const VHandle&) = delete;
    VHandle& operator=(const VHandle&) = delete;

    // Closes the held handle first. The failure values of handle-creating
    // calls (INVALID_HANDLE_VALUE) are stored as null.
    void Set(HANDLE newHandle);
    void Close();
    HANDLE Get() const { return handle.load(); }
    bool HoldsHandle() const { return handle.load() != nullptr; }

    std::atomic<HANDLE> handle{nullptr};
};

// Has the run-time library make the calling thread's record of exceptions
// in flight now, while memory is there. It makes it at the thread's first
// throw and ends the program when it finds no memory then, which is just
// when a std::bad_alloc is thrown to be caught.
void PrepareThreadForThrows();

// Derived classes supply Run; the owner calls Start, may poll IsRunning,
// and calls Wait (or StopAndWait) before it destroys the object, so that
// the thread no longer uses any member, of the derived class either.
class VThread {
public:
    enum : uint32_t {
        AutoDelete = 0x01  // deleted on its own thread after OnExit
    };

    VThread();
    // Asks a thread that still lives to stop and waits for its end. This only
    // protects the base: a derived class's members are gone by then, so the
    // owner waits before deleting (see Wait).
    virtual ~VThread();

    VThread(const VThread&) = delete;
    VThread& operator=(const VThread&) = delete;

    // The work, on the object's thread.
    virtual void Run() = 0;
    // Called on the object's thread after Run and Cleanup. It may hand the
    // end over to another thread (which may then delete the object): the
    // thread touches no member of the object after OnExit.
    virtual void OnExit() {}
    // Closes `handle`, clears threadId and stopRequested.
    virtual void Cleanup();
    virtual void RequestStop();
    virtual bool IsStopRequested() const;

    // Creates the thread suspended, stores its handle, then resumes it.
    // False when no thread could be made (neither Run nor OnExit will run)
    // or when a thread of this object still lives.
    bool Start();

    // True while Run works (not before the thread's first step, nor during
    // OnExit).
    bool IsRunning() const;

    // Waits until this object's thread has ended, at most `milliseconds`.
    // True when no thread of the object lives any more (also when none was
    // ever started); false on time-out or failure.
    bool Wait(DWORD milliseconds = INFINITE);

    // RequestStop, then waits like Wait. False when no thread was started
    // (or it has already been waited for), on time-out and on failure.
    bool StopAndWait(DWORD milliseconds = INFINITE);

    // The thread's entry routine; the argument is the object. Use Start.
    static unsigned __stdcall ThreadStart(void* object);

    VBitmask flags;
    // The thread's handle while it works; closed by Cleanup on the thread.
    VHandle handle;
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> stopRequested{false};

private:
    // A second handle to the same thread, kept by the owner's side until the
    // thread has been waited for, so that the end can always be awaited.
    VHandle endHandle;
    DWORD endThreadId = 0;  // id of the thread endHandle refers to
    std::atomic<bool> abandon{false};
};
