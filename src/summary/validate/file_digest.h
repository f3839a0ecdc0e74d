// The SHA-256 digest of a file, as a validation certificate names the
// program and each data and expected file that it ran. The digest is
// nettle's (the Debian package nettle-dev): a small, well-tested library of
// the standard hash functions, with no state beyond the context of one hash.
//   an empty file -> "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// The digest of `bytes`, 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

/// The digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> fileSha256(const std::filesystem::path& file);

}  // namespace nestanova::summary
