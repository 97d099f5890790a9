#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lundrove::engine {

// Inputs longer than this are cut to their first kMaxInputBytes bytes. A row
// is only copied when its data lie inside the input, so one input writes at
// most about (size / 64 records) x size bytes: 4 MiB at this limit.
inline constexpr std::size_t kMaxInputBytes = 16 * 1024;

// Treats `input` as an archive file and runs it through the whole engine in
// `folder` (an existing, otherwise empty folder): check, load, extract one
// row, extract all rows, rebuild, reload the rebuilt file and extract all
// again. Checks on the way that the engine keeps its promises (progress
// order, sizes, data, no leftovers, nothing outside the folder) and empties
// the folder at the end. Returns an empty text when every promise held, or
// what was broken.
[[nodiscard]] std::string runArchiveInput(std::span<const std::uint8_t> input,
                                          const std::string& folder);

}  // namespace lundrove::engine
