// The SHA-256 of the certificate's files: the standard test vectors
// (FIPS 180-2, appendix B) of the bytes and of a file longer than one
// buffer of the file reader.
#include "summary/validate/file_digest.h"

#include <gtest/gtest.h>

#include "summary_support.h"

namespace {

using nestanova::summary::fileSha256;
using nestanova::summary::sha256Hex;

TEST(FileDigest, StandardVectors) {
  const struct {
    std::string bytes, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

class FileDigestTest : public summary_testing::SummaryTest {};

TEST_F(FileDigestTest, FilesAcrossSeveralReadsAndFilesThatCannotBeRead) {
  data("million.txt", std::string(1000000, 'a'));
  EXPECT_EQ(fileSha256(dir_ / "million.txt"), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  data("empty.txt", "");
  EXPECT_EQ(fileSha256(dir_ / "empty.txt"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(fileSha256(dir_ / "none.txt"), std::nullopt);
  EXPECT_EQ(fileSha256(dir_), std::nullopt);  // a folder has no bytes to read
}

}  // namespace
