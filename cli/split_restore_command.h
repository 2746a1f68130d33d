/*
 * Gives the terminal its two entry points for cutting a file or stream into volumes and joining
 * them again, each with its help text. Both commands turn TJobOptions into an engine::TSplitJob
 * and end in RunJobFromTerminal, which serves the worker until an outcome arrives and makes
 * printed lines and an exit status of it. Arguments that fail a check leave as an exception,
 * EBadInput or EUsage, before a job starts, so a caller must handle these besides the returned
 * status.
 */
#pragma once
// The split and restore commands: check the arguments, fill a job record, run
// the job on the engine's worker with this thread serving its calls.
#include <string>
#include <string_view>

#include "cli/options.h"
#include "engine/job.h"

namespace corvelle::cli {

// Plain text tied to no constant: a unit or limit changed in ParseSizeValue must be changed here
// by hand. Case matters in SIZE: 720k is the preset, 720K the byte count 737280. The grouping by
// example: 300 data volumes with --recovery 5 pass 255, so G is 2, N becomes 6, and each group
// holds 150 data and 3 recovery volumes.
inline constexpr std::string_view kSplitUsage =
    "split SOURCE OUTPUT [-m|--method single|multi] [-s|--size SIZE] [-b|--blocks N]\n"
    "      [--mode secure|overwrite] [--checksum xxh128|sha256|none] [-y|--yes]\n"
    "      [-q|--quiet] [--name NAME] [--resume | --resume-at N] [--recovery N|P%]\n"
    "    Cuts SOURCE into volumes OUTPUT with _#1, _#2, ... (multi: 1, 2, ...)\n"
    "    before its extension. An OUTPUT that ends in / or names a directory gets\n"
    "    SOURCE's name less its extension, and .vol. The records name SOURCE, or\n"
    "    NAME with --name.\n"
    "    SOURCE - reads standard input; so does a pipe, a FIFO or <(...). The\n"
    "    records then name NAME, or OUTPUT's file name less its extension, with\n"
    "    the split's start as the age; the volumes take their records when the\n"
    "    stream ends (until then a restore refuses them). A stream needs a fixed\n"
    "    destination and, with the single method, a SIZE other than automatic.\n"
    "    --resume continues a split that stopped: every volume in place whose\n"
    "    record and data are this split's is kept, and the split goes on from the\n"
    "    first that is not; a source that changed since is refused. On removable\n"
    "    media --resume-at N starts at volume N, volumes 1 to N-1 being on the\n"
    "    earlier disks (single method); the list still names every volume.\n"
    "    SIZE is automatic, 720k, 1.4m, custom (with --blocks N: volumes of N\n"
    "    blocks of 8192 bytes) or a byte count such as 100M, 650MiB, 4.7G or\n"
    "    1440k: b is 512, K, M, G, T, P, E are powers of 1024, KB ... EB powers\n"
    "    of 1000, and every volume file, its record included, is then at most\n"
    "    that size (at least 16448 bytes: two blocks and a record). The single\n"
    "    method sizes automatic volumes to the destination drive, the multi\n"
    "    method to 1024000000 bytes. Beside the last volume goes a checksum\n"
    "    list named after OUTPUT (REPORT.vol: REPORT.xxh128, or REPORT.sha256\n"
    "    with --checksum sha256) that xxh128sum -c or sha256sum -c checks;\n"
    "    --checksum none writes none. --recovery N adds N recovery volumes (P%:\n"
    "    P percent of the data volumes, rounded up), REPORT_#R1-rec.vol and on,\n"
    "    from which restore and repair rebuild any N lost or damaged volumes of\n"
    "    the set. A code word holds at most 255 volumes: a larger set is dealt\n"
    "    into G interleaved groups (data volume i and recovery volume j in group\n"
    "    (i-1) mod G and (j-1) mod G, G the smallest count that fits), each with\n"
    "    the same number of recovery volumes, so N is rounded up to a multiple of\n"
    "    G; any N/G volumes may then be lost, and up to N/G in each group.\n"
    "    Defaults: single, automatic, secure, xxh128, no recovery volumes.\n";

// The refusal of a wrong --method needs a readable record: when VOLUME is missing or unreadable,
// RunRestoreCommand goes by the given method, or single, and leaves the failure to the job.
inline constexpr std::string_view kRestoreUsage =
    "restore VOLUME DESTDIR [-m|--method single|multi] [--mode secure|overwrite]\n"
    "      [--keep-time] [-y|--yes] [-q|--quiet]\n"
    "    Joins the set that VOLUME belongs to into DESTDIR, made when it does not\n"
    "    exist, under the name its volumes record, by the method VOLUME's record\n"
    "    names; a --method that does not match it is refused. The multi method\n"
    "    asks before each next volume. Each volume is checked against the\n"
    "    checksum list beside the volumes, when there is one; a volume that does\n"
    "    not match ends the restore. A set with recovery volumes has its missing,\n"
    "    foreign or damaged volumes rebuilt (on a fixed disk) and says which.\n"
    "    --keep-time gives the file the last-write\n"
    "    time the records carry (to two seconds). --quiet drops the progress line\n"
    "    and the closing message.\n"
    "    DESTDIR - writes the data to standard output and nothing else there;\n"
    "    with a checksum list on a fixed disk, each volume's data leave only once\n"
    "    the volume matched it.\n";

// Takes its options by value because it makes the paths absolute in place. A stream as SOURCE
// branches off to StreamSplitJob before that.
int RunSplitCommand(TJobOptions options);
// DESTDIR is prepared only after the method check, and kept only when the job returns
// kExitCompleted. Output to a stream skips that step and refuses keepTime.
int RunRestoreCommand(TJobOptions options);

// Runs one job to its end and reports its outcome; returns the exit status.
// SIGINT, SIGTERM and SIGHUP stop it at its next block (exit status 3).
int RunJobFromTerminal(const engine::TSplitJob& job, const TJobOptions& options);

}  // namespace corvelle::cli
