#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "Thread.h"

namespace {

// Events as seen by the thread object, in order.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};

class Event {
public:
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    void Set() { SetEvent(handle); }
    bool WaitFor(DWORD ms) { return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0; }
    HANDLE handle;
};

// Records what it sees; Run waits for `go` when given, and for a stop
// request when asked to.
class RecordingThread : public VThread {
public:
    explicit RecordingThread(Journal& j) : journal(j) {}
    ~RecordingThread() override { Wait(); }  // members are used by the thread

    void Run() override
    {
        journal.Add(std::string("run running=") + (IsRunning() ? "1" : "0") +
                    " id=" + (threadId.load() == GetCurrentThreadId() ? "own" : "other"));
        running.Set();
        if (go)
            WaitForSingleObject(go->handle, INFINITE);
        if (untilStopped) {
            while (!IsStopRequested())
                Sleep(1);
            journal.Add("stop seen");
        }
    }
    void OnExit() override
    {
        journal.Add(std::string("exit running=") + (IsRunning() ? "1" : "0") + " handle=" +
                    (handle.HoldsHandle() ? "1" : "0"));
        exited.Set();
    }

    Journal& journal;
    Event running;
    Event exited;
    Event* go = nullptr;
    bool untilStopped = false;
};

}  // namespace

TEST(Thread, RunsThenCleansUpThenExitsAndCanBeAwaited)
{
    Journal journal;
    Event go;
    RecordingThread thread(journal);
    thread.go = &go;
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.running.WaitFor(5000));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Wait(20));  // still working
    EXPECT_FALSE(thread.Start());   // no second thread while one lives
    go.Set();
    ASSERT_TRUE(thread.Wait(5000));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.handle.HoldsHandle());
    EXPECT_EQ(thread.threadId.load(), 0u);
    const std::vector<std::string> expected = {"run running=1 id=own", "exit running=0 handle=0"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(Thread, StopAndWaitAndWaitOnObjectsWithoutThread)
{
    Journal journal;
    RecordingThread never(journal);
    EXPECT_FALSE(never.StopAndWait(0));
    EXPECT_TRUE(never.Wait(0));

    RecordingThread done(journal);
    ASSERT_TRUE(done.Start());
    ASSERT_TRUE(done.Wait(5000));
    EXPECT_FALSE(done.StopAndWait(0));  // already waited for: nothing left to stop
}

TEST(Thread, StopAndWaitEndsWorkThatPollsTheStopRequest)
{
    Journal journal;
    RecordingThread thread(journal);
    thread.untilStopped = true;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.running.WaitFor(5000));
    EXPECT_FALSE(thread.IsStopRequested());
    ASSERT_TRUE(thread.StopAndWait(5000));
    EXPECT_FALSE(thread.IsStopRequested());  // cleared by Cleanup on the way out
    const std::vector<std::string> expected = {"run running=1 id=own", "stop seen", "exit running=0 handle=0"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(Thread, StopAndWaitTimesOutOnWorkThatIgnoresTheRequest)
{
    Journal journal;
    Event go;
    RecordingThread thread(journal);
    thread.go = &go;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.running.WaitFor(5000));
    EXPECT_FALSE(thread.StopAndWait(30));
    EXPECT_TRUE(thread.IsRunning());
    go.Set();
    EXPECT_TRUE(thread.Wait(5000));
}

TEST(Thread, CanBeStartedAgainAfterItsThreadEnded)
{
    Journal journal;
    RecordingThread thread(journal);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.Wait(5000));
    }
    EXPECT_EQ(journal.Entries().size(), 6u);
}

TEST(Thread, OwnerMayReleaseTheJobAsSoonAsTheEndIsHandedOver)
{
    // The owner deletes the object the moment OnExit has reported; the
    // destructor waits for the thread's real end, so this must never touch
    // freed memory (run many times to give a race the chance to show).
    for (int round = 0; round < 50; ++round) {
        Journal journal;
        auto* thread = new RecordingThread(journal);
        ASSERT_TRUE(thread->Start());
        ASSERT_TRUE(thread->exited.WaitFor(5000));
        delete thread;
        EXPECT_EQ(journal.Entries().size(), 2u);
    }
}

namespace {

std::atomic<int> baseOnlyPolls{0};
std::atomic<bool> baseOnlyFinished{false};

// Uses no member of its own, so that only the base's destructor protects it.
class BaseOnlyThread : public VThread {
public:
    void Run() override
    {
        while (!VThread::IsStopRequested()) {
            ++baseOnlyPolls;
            Sleep(1);
        }
        baseOnlyFinished = true;
    }
};

std::atomic<bool> autoExitSeen{false};
Event* autoDeleted = nullptr;

class AutoDeleteThread : public VThread {
public:
    AutoDeleteThread() { flags.bits |= AutoDelete; }
    ~AutoDeleteThread() override
    {
        EXPECT_TRUE(autoExitSeen.load());
        autoDeleted->Set();
    }
    void Run() override {}
    void OnExit() override { autoExitSeen = true; }
};

class NeverStarted : public VThread {
public:
    void Run() override {}
};

}  // namespace

TEST(Thread, DestroyingARunningObjectAsksItToStopAndWaits)
{
    baseOnlyPolls = 0;
    baseOnlyFinished = false;
    auto* thread = new BaseOnlyThread;
    ASSERT_TRUE(thread->Start());
    while (baseOnlyPolls.load() == 0)
        Sleep(1);
    delete thread;
    EXPECT_TRUE(baseOnlyFinished.load());

    delete new NeverStarted;  // returns at once
}

TEST(Thread, AutoDeleteObjectIsDeletedOnItsOwnThreadAfterOnExit)
{
    Event deleted;
    autoDeleted = &deleted;
    autoExitSeen = false;
    auto* thread = new AutoDeleteThread;
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(deleted.WaitFor(5000));
    autoDeleted = nullptr;
}

namespace {

// Runs out of memory at once: its first allocation fails and must be caught.
class OutOfMemoryThread : public VThread {
public:
    ~OutOfMemoryThread() override { Wait(); }
    void Run() override
    {
        AllocationBudget noneLeft(AllocationBudget::NoneLeft{});
        try {
            block.resize(4096);
        } catch (const std::bad_alloc&) {
            caught = true;
        }
    }
    std::vector<char> block;
    bool caught = false;  // read after Wait
};

// A crash ends the process at once with the exception's code, rather than
// leaving it to a debugger (Wine starts one, which waits).
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* crash)
{
    TerminateProcess(GetCurrentProcess(), crash->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Status 0 when the thread caught its std::bad_alloc, 1 when it did not,
// the exception's code when the process crashed.
[[noreturn]] void RunOutOfMemoryOnAFreshThread()
{
    if (!AllocationBudget::NumbersTexts()) {
        std::fputs("the run-time library's allocations cannot be refused here\n", stderr);
        std::exit(1);
    }
    SetUnhandledExceptionFilter(EndOnCrash);
    PrepareThreadForThrows();  // as the program's first thread does
    OutOfMemoryThread thread;
    const bool ran = thread.Start() && thread.Wait();
    std::fputs(!ran ? "no thread\n" : thread.caught ? "caught\n" : "not caught\n", stderr);
    std::exit(ran && thread.caught ? 0 : 1);
}

}  // namespace

// A worker's first throw may well be the one for memory that has run out.
// The run-time library makes each thread's record of exceptions at its
// first throw and cannot go on without memory for it, so the case runs in
// a process of its own.
TEST(Thread, AWorkerOutOfMemoryCatchesItsFirstThrow)
{
    EXPECT_EXIT(RunOutOfMemoryOnAFreshThread(), testing::ExitedWithCode(0), "^caught");
}

TEST(Handle, ClosesPreviousAndStoresFailureAsNull)
{
    VHandle holder;
    EXPECT_FALSE(holder.HoldsHandle());
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    holder.Set(first);
    EXPECT_EQ(holder.Get(), first);
    holder.Set(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(first, &flags));  // closed
    holder.Set(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(holder.HoldsHandle());
}
