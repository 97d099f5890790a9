#pragma once

#include <gtest/gtest.h>

// Marks a test that needs what only a POSIX system has. On Windows the test
// is skipped and its output says why; elsewhere this does nothing.
#if defined(_WIN32)
#define LUNDROVE_POSIX_ONLY(reason) GTEST_SKIP() << "POSIX only: " << (reason)
inline constexpr bool kSymlinksAvailable = false;
#else
#define LUNDROVE_POSIX_ONLY(reason) static_cast<void>(0)
inline constexpr bool kSymlinksAvailable = true;
#endif

// The reasons, one wording each. Table cases that need symbolic links are
// left out where kSymlinksAvailable is false, for the first reason.
inline constexpr const char* kNeedsSymlinks =
    "symbolic links need a privilege on Windows that a user does not have";
inline constexpr const char* kNeedsFork = "the test runs the engine in a forked child process";
inline constexpr const char* kNeedsFileSizeLimit =
    "a full disk is shown with a per-process file size limit (RLIMIT_FSIZE)";
inline constexpr const char* kNeedsFifo = "a named pipe cannot stand in a folder on Windows";
inline constexpr const char* kNeedsReplacingAnOpenFile =
    "a file held open cannot be replaced by another under its name on Windows";
