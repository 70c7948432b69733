#pragma once

#include "src/StartupOptions.h"

/// Fills the options with their defaults (the toolkit's event loop, the release feed) and parses
/// the command line.
int run(int argc, char** argv);
/// Parses the command line into the options; prints the option table and returns 1 for help
/// or an option it does not know, otherwise returns startUp.
int parseOptions(StartupOptions& options, int argc, char** argv);
/// The whole start-up, the event loop and the shutdown; returns the exit code.
int startUp(StartupOptions& options, int argc, char** argv);

/// Removes the log files an earlier process with this id left ("TAVRI_Lab_" + id + "_*.log").
void removeLogFilesOfProcess(const std::string& logFolder, const std::string& processId);
