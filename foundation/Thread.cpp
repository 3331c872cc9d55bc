#include "Thread.h"

#include <process.h>

#include <exception>

void PrepareThreadForThrows()
{
    // The count of uncaught exceptions lives in that record; the call has
    // no effect the compiler sees, so its answer is kept.
    volatile int inFlight = std::uncaught_exceptions();
    static_cast<void>(inFlight);
}

void VHandle::Set(HANDLE newHandle)
{
    if (newHandle == INVALID_HANDLE_VALUE)
        newHandle = nullptr;
    HANDLE old = handle.exchange(newHandle);
    if (old && old != newHandle)
        CloseHandle(old);
}

void VHandle::Close()
{
    HANDLE old = handle.exchange(nullptr);
    if (old)
        CloseHandle(old);
}

VThread::VThread()
{
    // Not the virtual one: a derived class does not exist yet.
    VThread::Cleanup();
}

VThread::~VThread()
{
    HANDLE end = endHandle.Get();
    if (end) {
        // An object deleted on its own thread (AutoDelete) must not wait for itself.
        if (endThreadId != GetCurrentThreadId()) {
            stopRequested.store(true);
            WaitForSingleObject(end, INFINITE);
        }
        endHandle.Close();
    }
    handle.Close();
}

void VThread::Cleanup()
{
    handle.Close();
    threadId.store(0);
    stopRequested.store(false);
}

void VThread::RequestStop()
{
    stopRequested.store(true);
}

bool VThread::IsStopRequested() const
{
    return stopRequested.load();
}

bool VThread::IsRunning() const
{
    return threadId.load() != 0 && handle.HoldsHandle();
}

bool VThread::Start()
{
    // A thread that has not ended yet may still use the members Cleanup resets.
    if (!Wait(0))
        return false;
    Cleanup();
    abandon.store(false);

    unsigned id = 0;
    const uintptr_t created = _beginthreadex(nullptr, 0, &VThread::ThreadStart, this, CREATE_SUSPENDED, &id);
    if (created == 0)
        return false;
    HANDLE thread = reinterpret_cast<HANDLE>(created);
    HANDLE end = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &end, SYNCHRONIZE, FALSE, 0)) {
        // Without a handle to wait on, the work must not begin: let the
        // thread end at once and wait for it.
        abandon.store(true);
        ResumeThread(thread);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return false;
    }
    endHandle.Set(end);
    endThreadId = id;
    handle.Set(thread);
    if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
        // A suspended thread that cannot be resumed never runs: end it here.
        TerminateThread(thread, 1);
        WaitForSingleObject(end, INFINITE);
        endHandle.Close();
        Cleanup();
        return false;
    }
    return true;
}

bool VThread::Wait(DWORD milliseconds)
{
    HANDLE end = endHandle.Get();
    if (!end)
        return true;
    if (WaitForSingleObject(end, milliseconds) != WAIT_OBJECT_0)
        return false;
    endHandle.Close();
    return true;
}

bool VThread::StopAndWait(DWORD milliseconds)
{
    if (!endHandle.HoldsHandle())
        return false;
    RequestStop();
    return Wait(milliseconds);
}

unsigned __stdcall VThread::ThreadStart(void* object)
{
    VThread* self = static_cast<VThread*>(object);
    if (self->abandon.load())
        return 0;
    // Run may throw first when memory has run out.
    PrepareThreadForThrows();
    self->threadId.store(GetCurrentThreadId());
    self->Run();
    self->Cleanup();
    // Read before OnExit: once the end is handed over, the owner may delete
    // the object, so nothing of it is touched afterwards.
    const bool autoDelete = self->flags.IsSet(AutoDelete);
    self->OnExit();
    if (autoDelete)
        delete self;
    return 0;  // the run-time library ends the thread with this exit code
}
