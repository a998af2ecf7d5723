// Clock, process, error texts, reserve/commit, message boxes, GUIDs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "TempDir.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "platform/virtual_memory.h"

namespace {

TEST(VirtualMemory, ReserveThenCommitPageWise) {
    const size_t stPage = plat::PageSize();
    ASSERT_GT(stPage, 0u);
    auto* pb = static_cast<unsigned char*>(plat::ReserveAddressSpace(64 * stPage));
    ASSERT_NE(pb, nullptr);
    // Unaligned start and length are rounded out to whole pages.
    ASSERT_TRUE(plat::CommitPages(pb + 3 * stPage + 10, stPage));
    pb[3 * stPage] = 1;
    pb[5 * stPage - 1] = 2;
    EXPECT_EQ(pb[3 * stPage], 1);
    EXPECT_EQ(pb[5 * stPage - 1], 2);
    // Page 4 is inside the committed range but is never written here; anonymous pages read as
    // zero.
    EXPECT_EQ(pb[4 * stPage], 0);  // fresh pages are zero
    EXPECT_FALSE(plat::CommitPages(nullptr, 1));
}

TEST(VirtualMemory, LargeReservationNeedsNoMemory) {
    // This succeeds because the reservation takes no memory, only address space; it is left mapped
    // until the process ends.
    void* pv = plat::ReserveAddressSpace(size_t{1} << 34);  // 16 GiB of address space
    EXPECT_NE(pv, nullptr);
}

TEST(Clock, TickCountAdvancesOverSleep) {
    const uint32_t ulStart = plat::GetTickCount();
    plat::SleepMs(30);
    // The unsigned subtraction gives the elapsed time even when the 32-bit tick counter wraps
    // between the two calls.
    const uint32_t ulElapsed = plat::GetTickCount() - ulStart;  // wrap-safe
    EXPECT_GE(ulElapsed, 29u);
    EXPECT_LT(ulElapsed, 10000u);
}

TEST(Clock, SystemTimeIsSaneUtc) {
    const SYSTEMTIME st = plat::GetSystemTimeUtc();
    EXPECT_GE(st.wYear, 2020);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_GE(st.wDay, 1);
    EXPECT_LE(st.wDay, 31);
    EXPECT_LE(st.wDayOfWeek, 6);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wMinute, 59);
    EXPECT_LE(st.wSecond, 59);
    EXPECT_LE(st.wMilliseconds, 999);
    const time_t t = time(nullptr);
    tm tmUtc{};
    gmtime_r(&t, &tmUtc);
    // The year is checked against the C library's own UTC breakdown of the current time.
    EXPECT_EQ(st.wYear, tmUtc.tm_year + 1900);
}

TEST(Process, IdentityAndDirectories) {
    EXPECT_EQ(plat::CurrentProcessId(), static_cast<uint32_t>(getpid()));
    EXPECT_NE(plat::CurrentThreadId(), 0u);
    const auto exe = plat::RunningProgramPath();
    ASSERT_FALSE(exe.empty());
    // The path must name this test binary itself.
    EXPECT_EQ(exe.filename(), "platform_tests");

    ::setenv("TESSERA_DIR", "/some/where", 1);
    EXPECT_EQ(plat::TesseraDirectory(), "/some/where");
    // The tests run from the build tree: its one shared folder, whichever program asks.
    const std::filesystem::path buildTree = plat::BuildTreeOf(exe);
    ASSERT_TRUE(std::filesystem::exists(buildTree / "CMakeCache.txt")) << exe;
    ::setenv("TESSERA_DIR", "", 1);
    EXPECT_EQ(plat::TesseraDirectory(), buildTree / "tessera");
    EXPECT_TRUE(std::filesystem::is_directory(buildTree / "tessera"));
    ::unsetenv("TESSERA_DIR");
    EXPECT_EQ(plat::TesseraDirectory(), buildTree / "tessera");
    EXPECT_EQ(plat::BuildTreeOf(buildTree / "tools" / "evlogwrite" / "evlogwrite"), buildTree);
    TempDir installed;
    // A program outside any build tree gives an empty path.
    EXPECT_EQ(plat::BuildTreeOf(installed.Path() / "bin" / "Teletyper"), "");

    const char* pszOld = getenv("XDG_RUNTIME_DIR");
    // Kept so that the variable can be put back after the test changes it.
    std::string old = pszOld ? pszOld : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/x", 1);
    EXPECT_EQ(plat::RuntimeDirectory(), "/run/x");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::RuntimeDirectory(), "/tmp");
    if (pszOld) ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
}

TEST(SystemError, LastErrorAndTexts) {
    plat::SetLastError(ENOENT);
    EXPECT_EQ(plat::GetLastError(), ENOENT);
    const auto known = plat::SystemErrorText(ENOENT);
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(*known, "No such file or directory");
    EXPECT_EQ(plat::GetLastError(), ENOENT);  // asking for a text keeps errno
    // Codes that the C library does not know give nothing, not an "Unknown error" text.
    EXPECT_FALSE(plat::SystemErrorText(99999).has_value());
    EXPECT_FALSE(plat::SystemErrorText(-5).has_value());
}

std::string g_seen;
void Recorder(std::string_view svTitle, std::string_view svText, plat::BoxIcon) {
    g_seen = std::string(svTitle) + "|" + std::string(svText);
}

TEST(MessageBox, ConsoleLineAndHandlerSwap) {
    testing::internal::CaptureStderr();
    plat::MessageBox("Busgate", "Cannot open file\n", plat::BoxIcon::Error);
    plat::MessageBox("T", "a\nb", plat::BoxIcon::None);
    // The console form is "title: text", with a line end added only when the text lacks one; inner
    // line breaks stay.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Busgate: Cannot open file\nT: a\nb\n");

    // Setting a handler returns the one before it: nullptr while the console form is in use. The
    // last call puts the console form back.
    EXPECT_EQ(plat::SetMessageBoxHandler(&Recorder), nullptr);
    plat::MessageBox("X", "Y", plat::BoxIcon::Warning);
    EXPECT_EQ(g_seen, "X|Y");
    EXPECT_EQ(plat::SetMessageBoxHandler(nullptr), &Recorder);
}

TEST(Beep, NeverWaits) {
    const uint32_t ulStart = plat::GetTickCount();
    plat::Beep(1000, 5000);
    // A five-second beep must return at once rather than block for its length.
    EXPECT_LT(plat::GetTickCount() - ulStart, 1000u);
}

TEST(Guid, RandomVersion4) {
    GUID a{}, b{};
    ASSERT_TRUE(plat::CreateGuid(a));
    ASSERT_TRUE(plat::CreateGuid(b));
    // The top nibble of Data3 holds version 4, and the top two bits of Data4[0] are 10 for the RFC
    // 4122 variant.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
