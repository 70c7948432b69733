#pragma once

#include <memory>
#include <string>

namespace tavri::utils::tagging {
class Dictionary;
}

/// Reads a ".dict" file (the dictionary's text archive) into a new dictionary. Throws
/// std::runtime_error with the reason when the file cannot be read or is no dictionary; counts
/// and lengths that the text cannot hold are refused before anything is allocated for them.
std::unique_ptr<tavri::utils::tagging::Dictionary> readDictionaryFile(const std::string& path);
/// Writes the dictionary's text archive into the file, replacing it; std::runtime_error with
/// the reason when that fails.
void writeDictionaryFile(const tavri::utils::tagging::Dictionary& dictionary, const std::string& path);
