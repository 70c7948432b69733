/*
 * Runs shell commands, Python scripts and forked children for tests and turns their outcome into a
 * plain string or number; it also moves, copies and rewrites project files the way outside tools
 * would. A forked child reports through its exit status and, where text is wanted, through a pipe.
 * The parent closes its own write end before draining that pipe, because end of file comes only
 * once no process holds a write end open.
 */
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tavri/TavriException.h"

namespace tavri::test {

namespace {

// Everything left in a pipe's read end, which is then closed.
std::string hdf5TestToolsDrain(int readEnd) {
  std::string text;
  char buffer[4096];
  // Zero means end of file; a negative result also ends the loop, so a read error yields the text
  // gathered so far.
  ssize_t read = 0;
  while ((read = ::read(readEnd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(read));
  ::close(readEnd);
  return text;
}

}  // namespace

std::string commandOutput(const std::string& command, int& status) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start " + command);
  std::string output;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, read);
  const int result = ::pclose(pipe);
  // pclose gives a wait status, not the exit code, so it has to be decoded; a command killed by a
  // signal gives -1.
  status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string runH5py(const std::string& folder, const std::string& program, const std::string& file) {
  const std::string script = folder + "/probe.py";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python opens it.
  std::ofstream(script) << "import sys\nimport h5py\nimport numpy\n" << program;
  int status = 0;
  // The single quotes keep spaces in the paths intact; a path must not itself contain a single
  // quote.
  const std::string output = commandOutput("/usr/bin/python3 '" + script + "' '" + file + "'", status);
  if (status != 0) throw std::runtime_error("python3 failed: " + output);
  return output;
}

std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TavriException& error) {
    // Other exception types pass through to the caller; errorInChildProcess relies on this to
    // label them separately.
    return error.what();
  }
  return "no error";
}

int runCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void copyOverInPlace(const std::string& fileName, const std::string& bytes) {
  // Without O_CREAT a missing file is an error. The old content is gone from here on, even if the
  // write below fails.
  const int handle = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (handle < 0) throw std::runtime_error("cannot open " + fileName);
  const bool whole = ::write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(handle);
  if (!whole) throw std::runtime_error("cannot write " + fileName);
}

namespace {

// A fresh folder of that name beside the file, and the file's name in it.
std::filesystem::path hdf5TestToolsFreshFolderFor(const std::string& fileName, const std::string& folderName) {
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path() / folderName;
  // Clears what an earlier call left, so copy_file finds no existing target.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  return folder / std::filesystem::path(fileName).filename();
}

}  // namespace

std::string moveWithJournalToAnotherFileSystem(const std::string& fileName) {
  const std::string moved = hdf5TestToolsFreshFolderFor(fileName, "moved").string();
  // The empty suffix stands for the project file itself. Both files must exist, or copy_file
  // throws.
  for (const std::string suffix : {"", ".journal"}) {
    std::filesystem::copy_file(fileName + suffix, moved + suffix);
    // The copy gets a fresh modification time, so the original's is carried over, and this must
    // happen before the original is removed.
    std::filesystem::last_write_time(moved + suffix, std::filesystem::last_write_time(fileName + suffix));
    std::filesystem::remove(fileName + suffix);
  }
  return moved;
}

std::string copyWithJournal(const std::string& fileName) {
  const std::string copy = hdf5TestToolsFreshFolderFor(fileName, "copy").string();
  for (const std::string suffix : {"", ".journal"}) std::filesystem::copy_file(fileName + suffix, copy + suffix);
  return copy;
}

std::string replaceByACopyOfItself(const std::string& fileName) {
  std::filesystem::copy_file(fileName, fileName + ".sync", std::filesystem::copy_options::overwrite_existing);
  // The path now leads to a new inode, while handles opened earlier still see the old file.
  std::filesystem::rename(fileName + ".sync", fileName);
  return fileName;
}

std::string rewriteInPlaceByACopyOfItself(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // All bytes must be in memory before copyOverInPlace truncates the same file.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  copyOverInPlace(fileName, bytes);
  return fileName;
}

std::string fileSha256(const std::string& fileName) {
  int status = 0;
  const std::string output = commandOutput("sha256sum '" + fileName + "'", status);
  // The digest comes first in the output: 32 bytes as 64 hex digits, followed by the file name.
  if (status != 0 || output.size() < 64) throw std::runtime_error("sha256sum failed: " + output);
  return output.substr(0, 64);
}

int runInChildProcess(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Stays 99 unless the body returns. The child then leaves by _exit, so it neither runs the
    // parent's exit handlers nor flushes stdio buffers inherited from it.
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by SIGKILL (9) gives 137, the same number as a body that returns 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runAndKill(const std::function<void()>& work) {
  return runInChildProcess([&] {
    // If this throws, the raise is skipped and runInChildProcess reports 99.
    work();
    ::raise(SIGKILL);
    return 0;
  });
}

std::string answerOfChildProcess(const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
  const int code = runInChildProcess([&] {
    ::close(ends[0]);
    std::string answer;
    try {
      answer = body();
    } catch (const std::exception& error) {
      answer = std::string("exception: ") + error.what();
    }
    // Answers stay small: the parent reads only once the child ended, so a full pipe would block.
    const bool whole = ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::close(ends[1]);
    // 98 marks an answer that was not fully written, apart from the 99 of an exception not derived
    // from std::exception.
    return whole ? 0 : 98;
  });
  ::close(ends[1]);
  const std::string answer = hdf5TestToolsDrain(ends[0]);
  return code == 0 ? answer : "ended with " + std::to_string(code);
}

std::string errorInChildProcess(const std::function<void()>& action, unsigned alarmSeconds) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("cannot create a pipe");
  // Forks itself instead of using runInChildProcess, because here the parent drains the pipe
  // before it waits, so a text larger than the pipe's capacity cannot block the child.
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(alarmSeconds);
    std::string text;
    try {
      text = errorOf(action);
    } catch (const std::exception& error) {
      text = std::string("other exception: ") + error.what();
    } catch (...) {
      text = "other exception";
    }
    std::size_t written = 0;
    // A write may take only part of the text, so the rest is sent in further steps.
    while (written < text.size()) {
      const ssize_t step = ::write(channel[1], text.data() + written, text.size() - written);
      if (step <= 0) break;
      written += static_cast<std::size_t>(step);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  const std::string text = hdf5TestToolsDrain(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The signal takes precedence: text the child wrote before it died is dropped.
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return text;
}

}  // namespace tavri::test
