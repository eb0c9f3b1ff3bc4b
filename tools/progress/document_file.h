// Reading a copy document from disk: opened read-only and never blocking, regular files only,
// at most as much as a document can hold; why a file is not read when it is not.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace progress {

// The most a document file can hold: the trainer's longest document, lines of 79 cells.
constexpr size_t DOCUMENT_BYTES_MAX = 64u << 20;

// Reads the whole file into bytes (replacing what they held). On failure says why in reason:
// "is a directory", "is not a regular file", a system error, "is larger than 64 MiB".
bool read_document_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);
// When the file was last changed (nanoseconds), or -1 when it cannot be looked at.
int64_t modification_time(const std::string& path);

}  // namespace progress
