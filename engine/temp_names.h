#pragma once

#include <functional>
#include <string>
#include <vector>

#include "system/file.h"

namespace lundrove::engine {

// The temporary names of files written beside their final path: the name
// ".<name>.lundrove-XXXXXX" in the final file's folder (X random), made
// exclusively, so that leftovers of an earlier crash never collide with a new
// one, locked (File::tryLock) while it is written, so that another run's
// clean-up leaves it alone, and hidden (File::setHidden) until it gets its
// final name. Paths are file-system names (UTF-8).

// The folder part of a file-system path ("" for a bare name, "/" for a name
// right under the root) and its last part.
[[nodiscard]] std::string folderOf(const std::string& path);
[[nodiscard]] std::string lastPartOf(const std::string& path);

// The recognisable prefix of every temporary name made for `finalPath`.
[[nodiscard]] std::string tempPrefixFor(const std::string& finalPath);

// Finds a free temporary name in a folder for the file `finalName` there:
// the prefix and a random suffix, tried with `claim` (which creates or links
// that name exclusively and returns 0 or the errno value) until one is not
// taken. On success `claimed` holds the name. Returns 0 or the errno value of
// the last attempt.
[[nodiscard]] int claimTempName(const std::string& finalName,
                                const std::function<int(const std::string&)>& claim,
                                std::string& claimed);

// Creates a new temporary for `finalName` in `folder` into `file`, locks it
// and hides it; the claim for claimTempName. A name that another run's
// clean-up holds or has just removed counts as taken.
[[nodiscard]] int createLockedTemp(const system::Folder& folder, const std::string& name,
                                   system::File& file);

// Removes the temporary files for `finalName` that an interrupted earlier
// run left in `folder` (regular files named exactly like the ones
// claimTempName makes, which no running program holds locked). Called once
// the final file is in place; a leftover that cannot be removed is left as
// it is, since it hides nothing the user needs.
void removeLeftoverTemps(const system::Folder& folder, const std::string& finalName);
// The same for several files of one folder, which is listed once; a name
// for which `keep` says true stays whatever it looks like.
void removeLeftoverTemps(const system::Folder& folder, const std::vector<std::string>& finalNames,
                         const std::function<bool(const std::string&)>& keep = {});

}  // namespace lundrove::engine
