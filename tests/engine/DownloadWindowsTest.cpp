#include "engine/DownloadWindows.h"

#include "settings/KevaContext.h"
#include "settings/LoadSettings.h"

#include "support/CaseName.h"
#include "support/TestHome.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// No server listens on port 9 (discard) of loopback: jobs fail at once, which
// is all these tests of the slot table need.
const QString kUrl = QStringLiteral("http://127.0.0.1:9/file.zip");

class DownloadWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        context = &home.newContext();
        LoadSettings(*context, LoadReason::Startup);
        windows = std::make_unique<DownloadWindows>(*context, jobs);
    }
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            jobs.addRow({QStringLiteral("p%1").arg(i), QStringLiteral("0%"), QStringLiteral("N/A"),
                         QStringLiteral("N/A"), QStringLiteral("Not Downloaded"),
                         QStringLiteral("http://h/%1").arg(i)});
    }

    TestHome home;
    KevaContext* context = nullptr;
    JobList jobs;
    std::unique_ptr<DownloadWindows> windows;
};

TEST_F(DownloadWindowsTest, RestartingARowUsesItsSlotAndAddsNoRow)
{
    addRows(4);
    int row = 3;
    DownloadJob* job = windows->StartJob(kUrl, home.path(QStringLiteral("a.zip")), row);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobIndex(), 2);
    EXPECT_EQ(windows->slot(2), job);
    EXPECT_EQ(jobs.rowCount(), 4);
    EXPECT_EQ(job->listRow(), jobs.row(3));
    EXPECT_EQ(job->urlParts().Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(job->urlParts().Port, 9);
    EXPECT_EQ(job->urlParts().FileName, QStringLiteral("file.zip"));
}

TEST_F(DownloadWindowsTest, ANewJobTakesTheNextSlotAndANewRow)
{
    addRows(4);
    int row = -1;
    DownloadJob* job = windows->StartJob(kUrl, home.path(QStringLiteral("a.zip")), row);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobIndex(), 4);
    EXPECT_EQ(row, 5);
    ASSERT_EQ(jobs.rowCount(), 5);
    const JobList::Row added = jobs.row(5);
    EXPECT_EQ(added->subItem(1), home.path(QStringLiteral("a.zip"))) << "the row names its file at once";
    EXPECT_EQ(added->subItem(2), QStringLiteral("0%"));
    EXPECT_EQ(added->subItem(6), kUrl);
    EXPECT_EQ(job->listRow(), added);
}

// The row of a listed download names the file its start writes, also when
// the download fails before the server answers: a new address or a resume
// later goes by the row.
TEST_F(DownloadWindowsTest, ARowNamesTheFileItsStartWrites)
{
    const JobList::Row listed = windows->QueueJob(kUrl, QStringLiteral("/d/file.zip"));
    int row = 1;
    ASSERT_NE(windows->StartJob(kUrl, home.path(QStringLiteral("chosen.zip")), row), nullptr);
    EXPECT_EQ(listed->subItem(JobColumn::SavePath), home.path(QStringLiteral("chosen.zip")));
}

TEST_F(DownloadWindowsTest, QueueJobListsWithoutStarting)
{
    windows->QueueJob(kUrl, QStringLiteral("/d/file.zip"));
    ASSERT_EQ(jobs.rowCount(), 1);
    const JobList::Row row = jobs.row(1);
    const QStringList cells = {row->subItem(1), row->subItem(2), row->subItem(3),
                               row->subItem(4), row->subItem(5), row->subItem(6)};
    EXPECT_EQ(cells,
              (QStringList {QStringLiteral("/d/file.zip"), QStringLiteral("0%"), QStringLiteral("N/A"),
                            QStringLiteral("N/A"), QStringLiteral("Not Downloaded"), kUrl}));
    EXPECT_EQ(windows->lastStartChoice(), FileExistsChoice::Keep);
    EXPECT_EQ(windows->slot(0), nullptr);
}

constexpr FileExistsChoice O = FileExistsChoice::Overwrite;
constexpr FileExistsChoice R = FileExistsChoice::Resume;
constexpr FileExistsChoice K = FileExistsChoice::Keep;

struct ExistingCase {
    const char* name;
    bool scheduled;
    FileExistsChoice scheduleChoice;
    FileExistsChoice asked; // the answer of the file-exists question
    FileExistsChoice action;
};

class DownloadWindowsExisting : public DownloadWindowsTest, public testing::WithParamInterface<ExistingCase> { };

TEST_P(DownloadWindowsExisting, SettlesWhatToDoWithAnExistingFile)
{
    const ExistingCase& c = GetParam();
    home.writeFile(QStringLiteral("exists.zip"), "partial");
    int questions = 0;
    windows->askFileExists = [&](const QString&) {
        ++questions;
        return c.asked;
    };
    windows->scheduleRun = c.scheduled;
    windows->scheduleExistingFileChoice = c.scheduleChoice;
    int row = -1;
    windows->StartJob(kUrl, home.path(QStringLiteral("exists.zip")), row);
    EXPECT_EQ(windows->lastStartChoice(), c.action);
    EXPECT_EQ(questions, c.scheduled ? 0 : 1);
    EXPECT_EQ(home.readFile(QStringLiteral("exists.zip")).isEmpty(), c.action == FileExistsChoice::Overwrite)
        << "overwriting removes the old file; resuming and cancelling keep it";
    EXPECT_EQ(jobs.rowCount(), c.action == FileExistsChoice::Keep ? 0 : 1)
        << "a new download that is cancelled lists nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWindowsExisting,
    testing::Values(ExistingCase {"AskedOverwrite", false, O, O, O}, ExistingCase {"AskedResume", false, O, R, R},
                    ExistingCase {"AskedCancel", false, O, K, K}, ExistingCase {"ScheduleOverwrites", true, O, K, O},
                    ExistingCase {"ScheduleResumes", true, R, K, R}, ExistingCase {"ScheduleSkips", true, K, R, K}),
    [](const testing::TestParamInfo<ExistingCase>& row) { return std::string(row.param.name); });

TEST_F(DownloadWindowsTest, RowsKeepTheirJobsWhenRowsAboveGo)
{
    int first = -1;
    int second = -1;
    DownloadJob* a = windows->StartJob(kUrl, home.path(QStringLiteral("a.zip")), first);
    DownloadJob* b = windows->StartJob(kUrl, home.path(QStringLiteral("b.zip")), second);
    ASSERT_TRUE(a && b);
    jobs.removeRow(1);
    EXPECT_EQ(jobs.numberOf(b->listRow()), 1);
    EXPECT_EQ(jobs.numberOf(a->listRow()), 0);
    jobs.setSubItem(b->listRow(), 5, QStringLiteral("still mine"));
    EXPECT_EQ(jobs.row(1)->subItem(5), QStringLiteral("still mine"));
}

TEST_F(DownloadWindowsTest, AFullTableRefusesWithAMessage)
{
    addRows(DownloadWindows::kSlots + 5);
    int row = -1;
    // Slot 106 does not exist: the first slot without a running job serves.
    DownloadJob* job = windows->StartJob(kUrl, home.path(QStringLiteral("a.zip")), row);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobIndex(), 0);
    EXPECT_EQ(jobs.rowCount(), DownloadWindows::kSlots + 6);
    EXPECT_TRUE(home.prompter.shown.isEmpty());
}

// With more rows than slots, a new job takes a slot whose job has ended,
// never that of a job which is still connecting.
TEST_F(DownloadWindowsTest, AJobThatStillConnectsKeepsItsSlot)
{
    addRows(DownloadWindows::kSlots + 5);
    int first = -1;
    DownloadJob* connecting = windows->StartJob(kUrl, home.path(QStringLiteral("a.zip")), first);
    ASSERT_NE(connecting, nullptr);
    ASSERT_FALSE(connecting->isTransferring());
    int second = -1;
    DownloadJob* next = windows->StartJob(kUrl, home.path(QStringLiteral("b.zip")), second);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(connecting->jobIndex(), 0);
    EXPECT_EQ(next->jobIndex(), 1);
    EXPECT_EQ(windows->slot(0), connecting);
}

struct ListedCase {
    const char* name;
    const char* address;
    RequestOptions given;
    RequestOptions expected; // what its later start asks with
};

RequestOptions loginAndCookie()
{
    RequestOptions options;
    options.browser.cookie = QStringLiteral("sid=1");
    options.userName = QStringLiteral("u");
    options.password = QStringLiteral("p@ss");
    return options;
}

RequestOptions checksum()
{
    RequestOptions options;
    options.checksum = Checksum {Checksum::Algorithm::Md5, "d41d8cd98f00b204e9800998ecf8427e"};
    return options;
}

class DownloadWindowsListed : public DownloadWindowsTest, public testing::WithParamInterface<ListedCase> { };

// A download listed for later keeps the address without its password and
// checksum in its row, and what it asks with and is checked against beside
// its file; its later start has them again.
TEST_P(DownloadWindowsListed, KeepsItsLoginAndChecksumBesideTheFileNotInTheRow)
{
    const ListedCase& c = GetParam();
    const QString savePath = home.path(QStringLiteral("later.zip"));
    const JobList::Row listed = windows->QueueJob(QString::fromLatin1(c.address), savePath, c.given);
    EXPECT_EQ(listed->subItem(JobColumn::Url), kUrl);
    int row = jobs.numberOf(listed);
    DownloadJob* job = windows->StartJob(kUrl, savePath, row);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->requestOptions() == c.expected);
}

// A server that takes connections and never answers: its downloads stay
// running, as long as a test needs them to.
class SilentServer {
public:
    SilentServer() { server_.listen(QHostAddress::LocalHost); }
    QString url(int n) const { return QStringLiteral("http://127.0.0.1:%1/f%2.bin").arg(server_.serverPort()).arg(n); }

private:
    QTcpServer server_;
};

// Q for each row that waits in the queue, - for each other one.
QString statuses(const JobList& jobs)
{
    QString texts;
    for (int number = 1; number <= jobs.rowCount(); ++number)
        texts += jobs.row(number)->subItem(JobColumn::Status) == JobStatus::kQueued ? QLatin1Char('Q')
                                                                                    : QLatin1Char('-');
    return texts;
}

// Beyond the limit downloads wait as "Queued" rows and start without a
// window in the order of the list, the one moved up first, as others end;
// Start Now starts one past the queue; held, the queue starts nothing.
TEST_F(DownloadWindowsTest, TheQueueStartsWaitingRowsInListOrderAsOthersEnd)
{
    SilentServer server;
    int limit = 2;
    windows->queueLimit = [&limit] { return limit; };
    QStringList shown;
    windows->showWindow = [&shown](DownloadJob& job) { shown.append(job.url()); };
    QStringList started;
    QObject::connect(windows.get(), &DownloadWindows::jobStarting,
                     [&started](DownloadJob& job) { started.append(job.url()); });
    QList<DownloadJob*> running;
    for (int n = 1; n <= 5; ++n) {
        int row = -1;
        DownloadJob* job = windows->StartJob(server.url(n), home.path(QStringLiteral("f%1.bin").arg(n)), row);
        EXPECT_EQ(job != nullptr, n <= 2) << n;
        EXPECT_EQ(row, n) << "every download has its row at once";
        if (job)
            running.append(job);
    }
    EXPECT_EQ(statuses(jobs), QStringLiteral("--QQQ"));
    EXPECT_EQ(jobs.row(4)->subItem(JobColumn::SavePath), home.path(QStringLiteral("f4.bin")));

    windows->queue().move({jobs.row(4)}, DownloadQueue::Direction::Up);
    running.first()->StopMe();
    windows->startQueued();
    EXPECT_EQ(started.mid(2), QStringList {server.url(4)}) << "the row moved up goes first";
    EXPECT_EQ(shown.size(), 2) << "queued downloads start without a window";

    windows->holdQueue(true);
    windows->jobOf(jobs.row(2))->StopMe();
    windows->startQueued();
    EXPECT_EQ(started.size(), 3) << "a held queue starts nothing";
    EXPECT_TRUE(windows->startNow(jobs.row(5)));
    EXPECT_EQ(started.last(), server.url(5));
    EXPECT_FALSE(windows->startNow(jobs.row(5))) << "only a waiting row starts now";

    windows->holdQueue(false);
    limit = 0; // no limit: the rest starts
    windows->startQueued();
    EXPECT_EQ(started.last(), server.url(3));
    EXPECT_EQ(statuses(jobs), QStringLiteral("-----"));
}

// Rows that said "Queued" when the program ended wait again after a start,
// in the order of the list, with what was kept beside their files.
TEST_F(DownloadWindowsTest, RowsReadBackAsQueuedWaitAgain)
{
    SilentServer server;
    windows->queueLimit = [] { return 1; };
    for (int n = 1; n <= 3; ++n)
        jobs.addRow({home.path(QStringLiteral("f%1.bin").arg(n)), QStringLiteral("0%"), QStringLiteral("N/A"),
                     QStringLiteral("N/A"), n == 2 ? JobStatus::kNotDownloaded : JobStatus::kQueued, server.url(n)});
    windows->queue().addListed();
    windows->startQueued();
    ASSERT_NE(windows->jobOf(jobs.row(1)), nullptr);
    EXPECT_EQ(windows->jobOf(jobs.row(2)), nullptr);
    EXPECT_EQ(windows->jobOf(jobs.row(3)), nullptr);
    EXPECT_EQ(statuses(jobs), QStringLiteral("--Q"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadWindowsListed,
                         testing::Values(ListedCase {"LoginInTheAddress", "http://u:p%40ss@127.0.0.1:9/file.zip",
                                                     RequestOptions::of({QString(), QString(), QStringLiteral("sid=1"),
                                                                         QString(), QString()}),
                                                     loginAndCookie()},
                                         ListedCase {"ChecksumInTheFragment",
                                                     "http://127.0.0.1:9/file.zip#MD5=D41D8CD98F00B204E9800998ECF8427E",
                                                     {},
                                                     checksum()}),
                         CaseName());

} // namespace
