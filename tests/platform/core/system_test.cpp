/*
 * Checks three system services: temporary files, the recursive lock and the local clock expressed
 * as days. The file tests look at what is really on disk and at how the folder follows the
 * environment. The lock tests use real threads, once for lost updates and once for nesting depth,
 * and join them before reading the final result. The clock test compares the day fraction with the
 * C library's local time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/sync/recursive_lock.h"
#include "platform/system/date_time.h"
#include "platform/system/temp_files.h"

namespace pelagon {
namespace {

TEST(TemporaryFiles, NamesAreUniquePrivateAndBeginWithThePrefix) {
    const std::string folder = TemporaryFolder();
    const std::string a = CreateUniqueTemporaryFile(folder, "PRP");
    const std::string b = CreateUniqueTemporaryFile(folder, "PRP");
    EXPECT_NE(a, b);
    for (const auto& name : {a, b}) {
        const std::filesystem::path p(name);
        EXPECT_EQ(p.parent_path().string() + "/", folder);
        EXPECT_EQ(p.filename().string().rfind("PRP", 0), 0u) << name;
        struct stat st {};
        // Unlike stat, lstat does not follow a symbolic link, so a link under this name would fail
        // the regular file check.
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // The mask drops the file type bits; 0600 is read and write for the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        DeleteFileQuietly(name);
        EXPECT_FALSE(std::filesystem::exists(p));
    }
}

TEST(TemporaryFiles, FolderFollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    // Copied before the first setenv, which may invalidate the pointer from getenv. After that,
    // old is only compared with null.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(TemporaryFolder(), "/var/tmp/");
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(TemporaryFolder(), "/tmp/");
    if (old) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_THROW(CreateUniqueTemporaryFile("/nonexistent-folder/", "PRP"), EFCreateError);
}

// Several threads entering, re-entering and leaving under contention: no
// increment is lost, and every waiter is woken.
TEST(RecursiveLock, ExcludesUnderContention) {
    TRecursiveLock lock;
    int64_t counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                TLockHolder outer(lock);
                TLockHolder inner(lock);
                // A plain integer, so an update made outside the lock could be lost and leave the
                // total under 4 x 50000 = 200000. The inner holder leaves first; the lock is free
                // only when the outer one goes too.
                ++counter;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
    EXPECT_EQ(lock.DepthHeldByCaller(), 0);
}

TEST(RecursiveLock, ReentersAndExcludesOtherThreads) {
    TRecursiveLock lock;
    lock.Enter();
    lock.Enter();
    EXPECT_EQ(lock.DepthHeldByCaller(), 2);
    // Not atomic: this thread may read it only while it holds the lock or after the join.
    bool otherGotIt = false;
    std::thread t([&] {
        lock.Enter();
        otherGotIt = true;
        lock.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherGotIt);
    lock.Leave();
    EXPECT_FALSE(otherGotIt) << "one release of two keeps the lock";
    lock.Leave();
    t.join();
    EXPECT_TRUE(otherGotIt);
    EXPECT_EQ(lock.DepthHeldByCaller(), 0);
}

TEST(DateTime, DaysSince1899MatchTheLocalClock) {
    const double days = LocalNowAsDays();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 2026-12-19 is day 46375; any date after 2020 lies above 43831.
    EXPECT_GT(days, 43831.0);
    const double frac = days - std::floor(days);
    const double hours = frac * 24.0;
    // The 0.05 hours are three minutes, which cover the seconds left out here and the time between
    // the two clock readings.
    EXPECT_NEAR(hours, local.tm_hour + local.tm_min / 60.0, 0.05);
}

}  // namespace
}  // namespace pelagon
