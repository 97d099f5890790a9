// The stored fuzz inputs a replay runs: the files named, and the files of
// the folders named (hidden ones left out), in the order of their paths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace lundrove::fuzz {

inline std::vector<std::filesystem::path> storedInputs(const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (fs::is_directory(argument, ec)) {
      for (const auto& item : fs::directory_iterator(argument, ec)) {
        if (item.is_regular_file() && item.path().filename().string().front() != '.') {
          inputs.push_back(item.path());
        }
      }
    } else {
      inputs.emplace_back(argument);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

inline std::vector<std::uint8_t> inputBytes(const std::filesystem::path& input) {
  std::ifstream in(input, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lundrove::fuzz
