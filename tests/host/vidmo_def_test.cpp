// Version check and binding of the capture library, over fakes of every kind of refusal.
#include "vidmo_def.h"

#include <dlfcn.h>

#include "fake_capture.h"

namespace {

struct LibraryCase {
  const char *File;
  int32_t Check;
  bool Bound;
};

const LibraryCase kCases[] = {
    {"fakevm_ok.so", kInterfaceAccepted, true},             // 0x01000000
    {"fakevm_v02000000.so", kInterfaceAccepted, true},      // no upper bound
    {"fakevm_v00ffffff.so", kInterfaceTooOld, false},
    {"fakevm_nointerface.so", kInterfaceMissing, false},
    {"fakevm_nolibversion.so", kInterfaceAccepted, false},  // one export missing
    {"fakevm_nohbitmap.so", kInterfaceAccepted, false},     // the last name looked up
};

class BindTest : public ::testing::TestWithParam<LibraryCase> {
 protected:
  void TearDown() override { ClearCaptureLibrary(); }
};

// Every entry, as a table of addresses in binding order.
std::vector<void *> Entries() {
  return {
#define ENTRY_ADDRESS(ret, name, params, args) reinterpret_cast<void *>(Vidmora_##name),
      VIDMORA_FUNCTIONS(ENTRY_ADDRESS)
#undef ENTRY_ADDRESS
  };
}

TEST_P(BindTest, ChecksTheVersionAndBindsAllOrNothing) {
  const LibraryCase &c = GetParam();
  FakeCapture fake(c.File);
  ASSERT_TRUE(fake.loaded()) << c.File;
  EXPECT_EQ(CheckInterfaceVersion(fake.handle()), c.Check);
  EXPECT_EQ(BindCaptureLibrary(fake.handle()), c.Bound);
  const std::vector<void *> entries = Entries();
  ASSERT_EQ(entries.size(), size_t{VIDMORA_FUNCTION_COUNT});
  for (size_t i = 0; i < entries.size(); ++i) {
    void *expected = c.Bound ? dlsym(fake.handle(), VidmoraFunctionNames[i]) : nullptr;
    EXPECT_EQ(entries[i], expected) << VidmoraFunctionNames[i];
    if (c.Bound) {
      EXPECT_NE(entries[i], nullptr) << VidmoraFunctionNames[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fakes, BindTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LibraryCase> &info) {
                           const std::string file = info.param.File;
                           return file.substr(0, file.find('.'));
                         });

TEST(BindNoModule, IsMissingAndRefused) {
  EXPECT_EQ(CheckInterfaceVersion(nullptr), kInterfaceMissing);
  EXPECT_FALSE(BindCaptureLibrary(nullptr));
  for (void *entry : Entries()) EXPECT_EQ(entry, nullptr);
}

// A refusal after a successful binding leaves nothing of the earlier library bound.
TEST(BindNoModule, RefusalClearsAnEarlierBinding) {
  FakeCapture ok("fakevm_ok.so"), broken("fakevm_nohbitmap.so");
  ASSERT_TRUE(BindCaptureLibrary(ok.handle()));
  EXPECT_FALSE(BindCaptureLibrary(broken.handle()));
  for (void *entry : Entries()) EXPECT_EQ(entry, nullptr);
}

}  // namespace
