#pragma once
// The one restore, and the rules in which the two methods differ. The
// restore reads volume 1, 2, 3 and so on from the set the picked volume
// names, checks each one's record against volume 1's, creates the restored
// file once volume 1 is read, copies each volume's data into it, counts it,
// checks it against the set's checksum list, and asks for the next.
#include <cstdint>
#include <string>

#include "engine/job_context.h"
#include "engine/restore_support.h"
#include "engine/volume_format.h"

namespace corvelle::engine {

// Why a volume cannot stand at its place in the set.
enum class TRefusal {
  Missing,     // no file has its name
  Unreadable,  // it cannot be opened, or its record cannot be read
  NotRecord,   // no valid record ends it
  Foreign,     // a valid record of another number, another set, or too much data
};

struct TRefusedVolume {
  TRefusal why;
  const std::string& path;
  std::int64_t index;      // the number the restore wants
  int error = 0;           // the system's reason a volume could not be opened, 0 when none
  bool skippable = false;  // a question for its disk may be answered Skip
};

// What follows a refused volume.
enum class TRefusedNext {
  Again,  // read the same number again (the user put in another disk)
  Skip,   // go on without it: it is rebuilt at the end
  End,    // the restore ends (told, or a result set)
};

// Where the restored file goes: the directory as the restore tests it and
// asks its free space, and the text its file name is put after.
struct TRestoreDirectory {
  std::string tested;
  std::string prefix;
};

// What a method decides; everything else in a restore is the same for both.
struct TRestoreRules {
  TMethod method;
  TRestoreDirectory (*directory)(TJobContext& ctx);
  // A volume whose name is missing is refused as Missing before anything is
  // read for it (the checksum list included); otherwise a missing volume is
  // one that cannot be opened.
  bool missingFirst;
  // What a refused volume leads to; or throws the restore's own error.
  TRefusedNext (*refused)(TJobContext& ctx, const TRefusedVolume& volume);
  // Asked when the destination has less room than the file; Cancel stops.
  const char* noRoomQuestion;
  // After a copy: true when the volume read short and the restore ends here
  // (told). `incomplete`: the file still wants data.
  bool (*endsShort)(TJobContext& ctx, const TVolumeCopy& copy, const TVolumeRecord& record,
                    bool incomplete);
  // Asked before the next volume is read: always, or only when the next
  // volume is not there yet.
  const char* nextQuestion;
  bool nextAskedAlways;
};

inline TRefusedNext RefusedNextOf(TAnswer answer) {
  return answer == TAnswer::Ok     ? TRefusedNext::Again
         : answer == TAnswer::Skip ? TRefusedNext::Skip
                                   : TRefusedNext::End;
}

extern const TRestoreRules kSingleFileRestore;
extern const TRestoreRules kMultiFileRestore;

void Restore(TJobContext& ctx, const TRestoreRules& rules);

}  // namespace corvelle::engine
