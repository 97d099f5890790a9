#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tests/fuzz/scratch_space.h"

namespace lundrove::fuzz {

// Inputs longer than this are cut to their first kMaxInputBytes bytes: room
// for a directory of 8001 records and data behind it.
inline constexpr std::size_t kMaxInputBytes = 1024 * 1024;

// The copying steps (extractions, rebuilds) run only when the live rows'
// bytes inside the input add up to at most this, so that one input of
// overlapping rows cannot ask for gigabytes of output.
inline constexpr std::uint64_t kMaxCopiedBytes = 8 * 1024 * 1024;

// Treats `input` as an archive file and runs it through the whole engine in
// the scratch space's work folder: check, load (compared record by record
// with the harness's own reading of the input), delete one row, extract one
// row, extract all rows, rebuild under a new name, read the rebuilt file
// back with the harness's own reader, rebuild it over itself, reload it and
// extract all again. Checks after every step that the input file is
// unchanged, that every extraction wrote exactly the expected files with
// exactly the expected bytes and reported every row it did not write in
// full, that progress ran in order to the right figures, and at the end that
// the whole scratch tree holds nothing else. Empties the scratch space at
// the end. Returns an empty text when every promise held, or the first
// promise found broken.
[[nodiscard]] std::string runArchiveInput(std::span<const std::uint8_t> input,
                                          ScratchSpace& scratch);

// The same in a folder of the real file system (which must exist).
[[nodiscard]] std::string runArchiveInput(std::span<const std::uint8_t> input,
                                          const std::string& folder);

}  // namespace lundrove::fuzz
