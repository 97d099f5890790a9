// Every stored fuzz input (the seeds and every input that ever broke the
// engine) runs through the fuzz harness in the normal test build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/archive_fixture.h"
#include "tests/fuzz/archive_harness.h"

namespace lundrove::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> storedInputs(const char* subfolder) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(fs::path(LUNDROVE_FUZZ_INPUTS) / subfolder, ec)) {
    if (item.is_regular_file() && item.path().filename().string().front() != '.') {
      paths.push_back(item.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::uint8_t> inputBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test name of a stored input: its file name, letters and digits only.
std::string inputName(const testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).stem().string();
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
  return name;
}

class FuzzInput : public testing::TestWithParam<std::string> {};

TEST_P(FuzzInput, KeepsEveryPromise) {
  engine::TempFolder folder;
  const std::vector<std::uint8_t> bytes = inputBytes(GetParam());
  ASSERT_FALSE(bytes.empty()) << GetParam();
  EXPECT_EQ(runArchiveInput(bytes, folder.path()), "") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seed, FuzzInput, testing::ValuesIn(storedInputs("corpus")), inputName);
// Inputs that once broke the engine, one test each, named after the file.
INSTANTIATE_TEST_SUITE_P(Regression, FuzzInput, testing::ValuesIn(storedInputs("crashes")),
                         inputName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzInput);

// Every prefix of a valid archive keeps the promises: records and data the
// file lacks are never read, and the work folder is left empty.
TEST(FuzzHarness, EveryPrefixOfAnArchiveKeepsThePromises) {
  engine::TempFolder folder;
  const std::vector<std::uint8_t> whole =
      inputBytes(std::string(LUNDROVE_FUZZ_INPUTS) + "/corpus/two_rows.pak");
  ASSERT_EQ(whole.size(), 155u);
  for (std::size_t size = 1; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(runArchiveInput(std::span(whole).first(size), folder.path()), "");
  }
  EXPECT_TRUE(fs::is_empty(folder.path() + "/box/work"));
}

}  // namespace
}  // namespace lundrove::fuzz
