#pragma once

#include <functional>
#include <string>

namespace tavri::test {

/// Runs a program with Debian's Python 3 and h5py whose first argument is the file; returns what it
/// printed. Throws std::runtime_error with that output when the program fails.
std::string runH5py(const std::string& folder, const std::string& program, const std::string& file);

/// What a shell command printed (standard output and error); its exit status in status.
std::string commandOutput(const std::string& command, int& status);

/// The text of the library exception the action throws, "no error" when it throws none. Catching
/// TavriException shows that no HDF5 exception type escapes the file layer.
std::string errorOf(const std::function<void()>& action);

/// Exit status of a shell command, or -1 when it did not end normally.
int runCommand(const std::string& command);

/// Writes the bytes over an existing file as cp does: opened with O_TRUNC, the file keeps its
/// inode. Throws std::runtime_error when it cannot.
void copyOverInPlace(const std::string& fileName, const std::string& bytes);

/// What a user does with a project file and the journal beside it; each answers the project's
/// path afterwards and throws std::filesystem::filesystem_error when it cannot.
/// mv into the folder "moved" beside it, as to another file system: both copied with their
/// times, then the originals removed (new inodes).
std::string moveWithJournalToAnotherFileSystem(const std::string& fileName);
/// cp of both into the folder "copy" beside it; the originals stay.
std::string copyWithJournal(const std::string& fileName);
/// As a sync tool puts a file it fetched: a copy written beside it, renamed over it.
std::string replaceByACopyOfItself(const std::string& fileName);
/// Its own bytes written over it in place, the inode kept (cp onto it).
std::string rewriteInPlaceByACopyOfItself(const std::string& fileName);

/// The SHA-256 digest of the file's bytes as hex text (coreutils' sha256sum).
std::string fileSha256(const std::string& fileName);

/// Runs the body in a forked child and returns the child's exit code (128 + signal when it was
/// killed). An exception in the body exits with 99.
int runInChildProcess(const std::function<int()>& body);

/// Runs the work in a forked child that is killed (SIGKILL) the moment the work returns, with
/// nothing closed or flushed on the way; 128 + SIGKILL then, 99 when the work threw.
int runAndKill(const std::function<void()>& work);

/// Runs the body in a forked child, where a crash may happen, and returns the text it answered;
/// "exception: <text>" when it threw, "ended with <code>" when it crashed or exited on its own.
std::string answerOfChildProcess(const std::function<std::string()>& body);

/// What errorOf says of the action run in a forked child, where a crash or a hang cannot take the
/// test down: "no error", the library exception's text, "other exception: " + what() for any other
/// exception, or "killed by signal N" when the child died. A child still busy after the safety
/// alarm (seconds) is killed by SIGALRM (14): a hang fails the test instead of blocking the suite.
std::string errorInChildProcess(const std::function<void()>& action, unsigned alarmSeconds = 120);

}  // namespace tavri::test
