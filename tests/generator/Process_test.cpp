// The job itself: what it copies from the options, and a run on its own
// thread handed back to its owner.

#include <gtest/gtest.h>

#include <atomic>

#include "HTMLStream.h"
#include "OmitFolders.h"
#include "PageFixture.h"

namespace {

TEST(Process, CopiesTheOptions)
{
    PageOptions options = BasicOptions(L"C:\\Fav", L"C:\\Out\\page.htm");
    options.title = VString(L"  Title  ");
    options.bgRepeat = VString(L" \t no-repeat  ");
    options.images[0] = VString(L"C:\\a.gif");
    options.images[3] = VString(L"C:\\d.gif");
    options.overrideImage = false;
    options.target = VString(L"_blank");
    options.linkColour = RGB(1, 2, 3);
    {
        Process job(options);
        EXPECT_STREQ(L"  Title  ", job.title.String());
        EXPECT_STREQ(L"no-repeat", job.bgRepeat.String());
        for (const VString& image : job.images)
            EXPECT_TRUE(image.IsEmpty());
        EXPECT_STREQ(L"_blank", job.target.String());
        EXPECT_EQ(RGB(1, 2, 3), job.linkColour);
        EXPECT_EQ(nullptr, job.fileImages.head);
        EXPECT_FALSE(job.flags.IsSet(VThread::AutoDelete));
        EXPECT_FALSE(job.PageWritten());
        // The job's font is its own.
        ASSERT_NE(nullptr, job.font.handle);
        EXPECT_NE(options.font.handle, job.font.handle);
        LOGFONTW logFont{};
        ASSERT_EQ(static_cast<int>(sizeof logFont), GetObjectW(job.font.handle, sizeof logFont, &logFont));
        EXPECT_EQ(-13, logFont.lfHeight);
        EXPECT_STREQ(L"Arial", logFont.lfFaceName);
    }
    options.overrideImage = true;
    options.bgRepeat = VString(L"   ");
    options.font.Delete();
    Process job(options);
    EXPECT_STREQ(L"C:\\a.gif", job.images[0].String());
    EXPECT_STREQ(L"C:\\d.gif", job.images[3].String());
    EXPECT_TRUE(job.bgRepeat.IsEmpty());
    EXPECT_EQ(nullptr, job.font.handle);
    // The source record is untouched.
    EXPECT_STREQ(L"   ", options.bgRepeat.String());
}

class RecordingOwner : public ProcessOwner {
public:
    void OnRunFinished(Process* job) override
    {
        finishedJob = job;
        onThread = GetCurrentThreadId();
        streamAfterRun = pageStream;
        SetEvent(finished);
    }

    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<Process*> finishedJob{nullptr};
    std::atomic<DWORD> onThread{0};
    favOut* streamAfterRun = reinterpret_cast<favOut*>(1);
};

TEST(Process, RunsOnItsThreadAndHandsTheEndToItsOwner)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\One.url", "http://example.com/one");
    scratch.Folder(L"site");
    RecordingOwner owner;
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
    options.owner = &owner;
    Process* job = new Process(options);
    FixEnvironment(*job);
    ASSERT_TRUE(job->Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(owner.finished, 20000));
    EXPECT_EQ(job, owner.finishedJob.load());
    EXPECT_NE(GetCurrentThreadId(), owner.onThread.load());
    EXPECT_EQ(nullptr, owner.streamAfterRun);  // the page was closed before the hand-over
    EXPECT_TRUE(job->Wait(20000));
    EXPECT_TRUE(job->PageWritten());
    EXPECT_NE(std::string::npos, ReadBytes(scratch.Path(L"site\\links.htm")).find("http://example.com/one"));
    delete job;
    CloseHandle(owner.finished);
}

// The job lists from the omit list as it was when the job was made, so the
// user may edit the process-wide list while a page is being written.
TEST(Process, ListsFromItsOwnCopyOfTheOmitList)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\Kept\\One.url", "http://example.com/kept");
    scratch.Shortcut(L"fav\\Omitted\\Two.url", "http://example.com/omitted");
    scratch.Folder(L"site");
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"fav\\omitted").c_str()));
    Process job(BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm")));
    FixEnvironment(job);
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"fav\\Kept").c_str()));
    ASSERT_EQ(1, job.omitList.count);

    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(job.Wait(20000));
    omitFolders.DeleteAll();
    const std::string page = ReadBytes(scratch.Path(L"site\\links.htm"));
    EXPECT_NE(std::string::npos, page.find("http://example.com/kept"));
    EXPECT_EQ(std::string::npos, page.find("http://example.com/omitted"));
}

TEST(Process, JobWithoutOwnerOrRunIsSafeToDelete)
{
    Process idle(BasicOptions(L"C:\\Fav", L"C:\\Out\\page.htm"));
    EXPECT_EQ(nullptr, pageStream);
}

}  // namespace
