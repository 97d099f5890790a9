#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lundrove::fuzz {

// Runs one input through one caller of the engine on the memory file system
// and checks that caller's promises against the harness's own model. The
// input is an archive; its last eight bytes also say what runs (read as
// zeros when the input is shorter):
//   0  the caller: the window's extract-all or extract-one, lundrove-pak
//      extract (folders kept, --flat or --keep-old-files), list, check,
//      create of a source tree (add into the input with bit 0 of byte 1),
//      delete;
//   1-4  two things standing in the output folder before the run (a file, a
//      read-only file, a link elsewhere or to the archive, the archive under
//      a second name, a folder, a leftover temporary, a pipe), each at the
//      output of a row or where one of its folders goes; bit 7 of byte 1
//      extracts into the archive's own folder;
//   5-7  a fault of the memory file system (ENOSPC, EIO, EACCES, EXDEV,
//      EPERM, a short write) or a power cut, the call it hits and whether
//      it stays.
// Every caller is compared in full: the extraction's report row by row
// (kinds, paths, replaced pairs, reasons of unusable names), the command
// line's status, every file of the tree before and after, and, for list,
// extract and delete, the verdict of check. Under a fault, every row that
// did not come out as without it must be reported, and its output be
// absent or as it was; after a power cut, the archive old or new and each
// output absent, old or complete. Returns an empty text when every promise held, or
// the first promise found broken.
[[nodiscard]] std::string runCallerInput(std::span<const std::uint8_t> input);

}  // namespace lundrove::fuzz
