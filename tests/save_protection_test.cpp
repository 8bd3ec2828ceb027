// What a save must not get round: the kernel's link protection in sticky
// directories open to all, a file marked read-only (for root too), and the
// extended attributes and ACL of the file it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/editor_setup.h"
#include "support/file_checks.h"
#include "support/script_run.h"
#include "support/unprivileged.h"

namespace {

using namespace testing_support;
namespace dos = platform::dos;
namespace fs = std::filesystem;

constexpr const char* kCannotWrite = "ERROR - CAN NOT WRITE FILE.";
constexpr uid_t kOtherUser = 65534;

bool Save(const dos::FileName& name) { return dos::ReplaceFileContents(name, "new bank", 8); }

struct StickyCase {
  const char* what;
  uid_t directoryOwner;
  uid_t linkOwner;  // 0: root, the user who saves
  bool dangling;
  bool followed;
};

void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.what; }

class StickyDirectoryLinks : public ::testing::TestWithParam<StickyCase> {};

// A link in a directory such as /tmp is followed only when it is the user's
// or the directory owner's, and never to make a new file.
TEST_P(StickyDirectoryLinks, AreFollowedAsTheKernelWouldFollowThem) {
  const StickyCase& c = GetParam();
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, to lay links as another user";
  ScratchDirectory dir;
  fs::create_directory("sticky");
  ASSERT_EQ(::chmod("sticky", 01777), 0);
  ASSERT_EQ(::chown("sticky", c.directoryOwner, c.directoryOwner), 0);
  dir.WriteFile("secret.dat", "root's own");
  ASSERT_EQ(::chmod("secret.dat", 0600), 0);
  fs::create_symlink(c.dangling ? "../made.dat" : "../secret.dat", "sticky/bank.dat");
  ASSERT_EQ(::lchown("sticky/bank.dat", c.linkOwner, c.linkOwner), 0);
  EXPECT_EQ(Save("sticky/bank.dat"), c.followed);
  if (c.dangling) {
    EXPECT_EQ(fs::exists("made.dat"), c.followed);
  } else {
    EXPECT_EQ(dir.ReadFile("secret.dat"), c.followed ? "new bank" : "root's own");
  }
  EXPECT_TRUE(fs::is_symlink("sticky/bank.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, StickyDirectoryLinks,
    ::testing::Values(StickyCase{"another users link", 0, kOtherUser, false, false},
                      StickyCase{"another users dangling link", 0, kOtherUser, true, false},
                      StickyCase{"the users own link", 0, 0, false, true},
                      StickyCase{"the users own dangling link", 0, 0, true, false},
                      StickyCase{"the directory owners link", kOtherUser, kOtherUser, false, true}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The editor shows its error box for the refused link.
TEST(StickyDirectoryLinks, TheEditorSaysItCannotWrite) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, to lay links as another user";
  ScratchDirectory dir;
  ASSERT_EQ(::chmod(".", 01777), 0);
  dir.WriteFile("secret", "root's own");
  fs::create_symlink("secret", "bank.dat");
  ASSERT_EQ(::lchown("bank.dat", kOtherUser, kOtherUser), 0);
  RunScript("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n");
  ::chmod(".", 0755);
  EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
  EXPECT_EQ(dir.ReadFile("secret"), "root's own");
}

// --- Read-only ---

// No write permission for anyone marks a bank read-only, as the DOS
// attribute does: its save is refused whoever runs it, root too, and it
// still loads.
TEST(ReadOnlyBank, IsRefusedBySaveForEveryUserAndStillLoads) {
  for (mode_t mode : {0444, 0000}) {
    SCOPED_TRACE(mode);
    ScratchDirectory dir;
    dir.WriteFile("bank.dat", BankPattern(512, 3));
    ASSERT_EQ(::chmod("bank.dat", mode), 0);
    RunScript("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n");
    EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
    EXPECT_EQ(fs::status("bank.dat").permissions(), static_cast<fs::perms>(mode));
    // A file no one may read is read back by its owner after a chmod.
    if (mode == 0 && !RunningAsRoot()) {
      ASSERT_EQ(::chmod("bank.dat", 0400), 0);
    }
    EXPECT_EQ(dir.ReadFile("bank.dat"), BankPattern(512, 3));
    if (mode != 0 || RunningAsRoot()) {
      RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
      EXPECT_EQ(BankBytes(0, 512), BankPattern(512, 3)) << "it loads";
    }
  }
}

// --- Extended attributes ---

// An access ACL that gives one more user read access: the entries of
// Linux's xattr form (version 2; tag, permissions, id).
std::string AclGivingReadTo(uint32_t user) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  constexpr uint32_t kUndefined = 0xFFFFFFFF;
  const Entry entries[] = {{0x01, 6, kUndefined}, {0x02, 4, user}, {0x04, 4, kUndefined},
                           {0x10, 4, kUndefined}, {0x20, 4, kUndefined}};
  uint32_t version = 2;
  std::string acl(reinterpret_cast<const char*>(&version), 4);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

std::string AttributeOf(const std::string& file, const char* name) {
  char value[256];
  ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

TEST(SaveOverAFile, KeepsItsUserAttributesAndItsAcl) {
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", "the old bank");
  const std::string acl = AclGivingReadTo(kOtherUser);
  if (::setxattr("bank.dat", "user.drawn-by", "hand", 4, 0) != 0 ||
      ::setxattr("bank.dat", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes or ACLs: " << std::strerror(errno);
  struct stat st {};
  ::stat("bank.dat", &st);
  ino_t before = st.st_ino;
  RunScriptAfterStart("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n", [] { FillBank(0, 5); });
  EXPECT_EQ(dir.ReadFile("bank.dat"), BankPattern(256, 5));
  ::stat("bank.dat", &st);
  EXPECT_NE(st.st_ino, before) << "a new file took the old one's place";
  EXPECT_EQ(AttributeOf("bank.dat", "user.drawn-by"), "hand");
  EXPECT_EQ(AttributeOf("bank.dat", "system.posix_acl_access"), acl);
}

}  // namespace
