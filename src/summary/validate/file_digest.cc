/*
 * Hashes bytes in memory or a file's content with nettle's SHA-256 and gives the digest as
 * hexadecimal text. A file is fed in by chunks, so its size does not affect memory use.
 */
#include "summary/validate/file_digest.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <fstream>

namespace nestanova::summary {
namespace {

std::string hexOf(const std::array<uint8_t, SHA256_DIGEST_SIZE>& digest) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : digest) {
    // High half first, with zeros kept: 0x0a gives "0a", so the length is fixed.
    text += Digits[byte >> 4];
    text += Digits[byte & 0x0f];
  }
  return text;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return hexOf(digest);
}

std::optional<std::string> fileSha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  sha256_ctx context;
  sha256_init(&context);
  std::array<char, 1 << 16> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto got = in.gcount();
    // The last read usually comes up short and fails the stream, yet its bytes still count.
    if (got > 0) sha256_update(&context, static_cast<size_t>(got), reinterpret_cast<const uint8_t*>(buffer.data()));
  }
  // Reaching the end also sets failbit, so only badbit tells a read error.
  if (in.bad()) return std::nullopt;
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return hexOf(digest);
}

}  // namespace nestanova::summary
