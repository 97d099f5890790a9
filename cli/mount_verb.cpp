// mount: the entries of an archive as read-only files below a folder.
#include <string>

#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/mount_plan.h"
#include "cli/names.h"
#include "cli/run.h"
#include "cli/verbs.h"
#include "engine/pak_format.h"
#include "system/file.h"
#include "system/read_only_mount.h"

namespace lundrove::cli {
namespace {

// Each text completes a sentence that ends in "left out: ", so it starts in lower case and has no
// full stop.
const char* leftOutText(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::kUnusableName:
      return "its name gives no file below the mount point";
    case LeftOutReason::kDataOutside:
      return "its data are not all in the file";
    case LeftOutReason::kFolderInTheWay:
      return "a folder of other entries has its name";
    case LeftOutReason::kFileInTheWay:
      return "an earlier entry is a file where its name needs a folder";
  }
  return "";
}

}  // namespace

// The system, the folder and the archive are checked in that order, and each failure returns
// before anything is mounted. Entries left out and missing records do not prevent the mount; they
// only change the exit code.
int mountArchive(const Invocation& invocation, Console& console) {
  if (!system::readOnlyMountAvailable()) {
    complain(console, "mount: mounting an archive is not available on this system");
    return kExitTrouble;
  }
  // The verb needs at least one operand by now, as front() on an empty vector is undefined.
  const std::string& folder = invocation.operands.front();
  // Opening the folder is only a test: the object ends with this if statement, and the mount is
  // given the path.
  if (system::Folder there; there.open(folder) != 0) {
    complain(console, displayPath(folder) + ": not a folder that can be mounted on");
    return kExitTrouble;
  }
  const std::optional<engine::DirectoryListing> listing = readListing(console, invocation.archive);
  if (!listing) {
    return kExitTrouble;
  }
  const MountPlan plan = planMount(*listing);
  for (const LeftOut& left : plan.leftOut) {
    // planMount() takes its rows from this same listing, so the index is in range. The message
    // counts from 1, so row 0 is record 1.
    const engine::PakDirEntry& e = listing->records[static_cast<std::size_t>(left.row)];
    complain(console, displayPath(invocation.archive) + ": entry '" +
                          displayName(engine::entryName(e)) + "' (record " +
                          std::to_string(left.row + 1) + ") left out: " + leftOutText(left.reason));
  }
  if (listing->missing() > 0) {
    complain(console, displayPath(invocation.archive) + ": damaged: " + missingText(*listing));
  }
  system::ReadOnlyMount mount;
  // The files in the plan's tree carry only an offset and a size, which have meaning only together
  // with this archive.
  mount.backingFile = invocation.archive;
  mount.mountPoint = folder;
  mount.sourceName = invocation.archive;
  mount.foreground = invocation.foreground;
  std::string error;
  if (system::serveReadOnlyMount(plan.tree, mount, error) != 0) {
    complain(console, displayPath(invocation.archive) + ": " + error);
    return kExitTrouble;
  }
  // A mount that was served without error still gives kExitTrouble when it could not show every
  // announced record.
  const bool whole = plan.leftOut.empty() && listing->missing() == 0;
  return whole ? kExitOk : kExitTrouble;
}

}  // namespace lundrove::cli
