// FileIO: outputs that replace their file instead of writing through it, the
// one file no output may replace (the source), and the failures of reads and
// writes with the system's reason.
//
// A replacement is written to a new file in the folder of its name, made
// without a name where the file system allows it, else under a random name,
// exclusively and never through a link; Close puts it in place of the name
// by rename once every byte is written. A link at the name is thereby
// replaced by a regular file and its target never touched; a run that fails
// part-way, or is ended by a signal, leaves the old file exactly as it was
// and no new file behind. A name that leads, through any links, to a device,
// a FIFO or a socket is written through instead: nothing on disk is replaced.
#pragma once

#include <csignal>
#include <string_view>

#include "fileio/fileio.h"

namespace FileIO {

/// Opens a new, empty output file that Close puts in place of fileName, or
/// where fileName leads to a device, FIFO or socket, that file opened for
/// writing (a FIFO waits for its reader). f is nullptr, Okay FALSE and errno
/// the reason when fileName is too long, a folder or a file that cannot be
/// replaced or opened, the protected file's device or FIFO (EPERM), the new
/// file cannot be made (ENOENT: its folder is missing), or every slot is in
/// use (EMFILE); nothing is said. The new file has the permissions of the
/// file it replaces where that is the caller's own (its ACL, and its
/// permission bits but setuid, setgid and sticky), else those of any new
/// file. When Close fails (a write, the close or the rename failed, or
/// fileName is the protected file), the new file is removed, fileName is left
/// unchanged, one line "fileName: reason" goes to standard error and the
/// failure counts.
void OpenReplacement(File& f, std::string_view fileName);
/// OpenReplacement for a compiler's output: a failure is reported as one line
/// as Close reports one ("Too many files" when every slot is in use), except
/// that a missing folder is passed over in silence.
void OpenOutput(File& f, std::string_view fileName);
/// Gives a replacement's new file the execute permissions that its read
/// permissions and the umask allow (a program); a file written through is
/// left as it is.
void MakeExecutable(File f);
/// Closes a replacement and removes its new file: its name is left unchanged.
void Discard(File& f);
/// Discards every replacement still open (a run that stops part-way).
void DiscardAll();
/// No replacement is renamed over the file behind src (by device and inode,
/// through any name or link) until the next Init.
void Protect(File src);
/// The failures reported since Init (by replacements or ReportFailure).
unsigned Failures();
/// errno of f's first failed read or write; 0 when none failed.
int Failure(File f);
/// Writes "name: the system's text for error" as one line to standard error
/// and counts it as a failure.
void ReportFailure(std::string_view name, int error);
/// Writes "name: text" as one line to standard error and counts a failure.
void ReportFailure(std::string_view name, std::string_view text);

/// The signals whose default action ends the process. Init makes each one
/// still at its default action (not ignored from the start, nor caught by a
/// handler of the program's own) remove the new files of the
/// replacements still open and then end the process by that signal (the
/// kernel's own SIGXFSZ for a write past the limit on the file size only
/// makes that write fail). SIGPIPE is not among them: Init ignores it, so
/// that a write to a closed pipe fails.
inline constexpr int EndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                        SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
/// Removes the new files of the replacements still open that have a name on
/// disk; safe in a signal handler. Their names stay as they were.
void RemoveUnfinished();

}  // namespace FileIO
