// run/dry_run.h: a dry run, from the word that asks for it to its last
// line: the run works on a file system that creates, writes, removes and
// renames nothing, its log entries go to standard error, and it says which
// nodelist its lookups search and whether FDPOINT.PVT would be replaced.
#pragma once

namespace tarnvek {

struct Run;

/// Makes the run a dry run: settings.dryRun, the platform's dry-run file
/// system (platform/dry_run_file_system.h) for every file from now on, and
/// the log's entries on standard error.
void beginDryRun(Run& run);

/// Writes, in a dry run, once, before the first lookup: "tarnvek: dry run:
/// lookups search DIR\NODELIST.ddd", the nodelist found in the current
/// directory, or "tarnvek: dry run: lookups find no nodelist". Nothing in a
/// run.
void tellLookupsSearch(Run& run);

/// Writes, at the end of a dry run that was no help screen, as its last line:
/// "tarnvek: dry run: FDPOINT.PVT would be replaced (N lines)" when the run
/// came to the replace and its judgement let it, else "tarnvek: dry run:
/// FDPOINT.PVT would be left as it was". Nothing in a run.
void tellDryRunEnd(Run& run);

}  // namespace tarnvek
