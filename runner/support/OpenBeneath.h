#pragma once
// Opening a name below an open folder without following any link on the
// way and without leaving the folder. A name is checked and opened in one
// step, so a folder swapped for a link between a check and the open cannot
// send the open elsewhere. The kernel's openat2 does it in one call where
// the kernel has it; elsewhere each part is opened in turn with O_NOFOLLOW,
// every step relative to the folder the step before opened.

#include <sys/types.h>

// `rest` is a relative path of parts separated by '/' (empty, or ".", for
// the folder itself); a ".." part is refused (EXDEV). `flags` are open's;
// O_NOFOLLOW and O_CLOEXEC are added, and `mode` counts only with O_CREAT.
// A descriptor, or -1 with errno set (ELOOP or ENOTDIR where a link stands
// in the way).
int OpenBeneath(int folder, const char* rest, int flags, mode_t mode);

// The folder named by `rest` below `folder`, opened with `flags` (O_PATH or
// O_RDONLY, O_DIRECTORY added). With `create`, missing parts are made one by
// one, each relative to its open parent. -1 with errno set on failure.
int OpenFolderBeneath(int folder, const char* rest, int flags, bool create);

// Makes OpenBeneath take the part-by-part walk even where the kernel has
// openat2 (true), or the kernel's call again (false), so that the walk is
// tested on every kernel.
void OpenBeneath_UseWalk(bool walk);
