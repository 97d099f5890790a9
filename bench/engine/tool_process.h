#pragma once

// Runs the tools a user would pick instead (cat, cp, tar, sync) as processes,
// so that the benchmark times them exactly as a shell would run them.

#include <string>
#include <vector>

namespace lundrove::bench {

// Runs `argv` (looked up on PATH) and waits for it; with `stdoutPath` its
// standard output goes to that file, created or emptied. Ends the benchmark
// with a message when the tool cannot start or does not end with status 0.
void runTool(const std::vector<std::string>& argv, const std::string& stdoutPath = {});

}  // namespace lundrove::bench
