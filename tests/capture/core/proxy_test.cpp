// The device library proxy against test device libraries (one lacking a library-level or a
// device function, one too old, ones with other Open results) and the real Zy310vx.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vm_bindproc.h"
#include "zy_proxy.h"

using zyproxy::kNoModule;
using zyproxy::TZy5nnDevice;

namespace {

// Builds a path containing a slash, so dlopen takes it as a file in the test program's directory
// rather than searching the library path.
std::string fixturePath(const std::string &name) { return plat::ProgramDir() + name; }

// True while some handle keeps the library mapped.
bool isLoaded(const std::string &name) {
  // With RTLD_NOLOAD, dlopen returns a handle only when the library is already mapped and never
  // loads it. The reference it takes is dropped at once, so the check itself does not keep the
  // library alive.
  void *h = ::dlopen(fixturePath(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// Our own handle on a fixture: keeps it mapped across the proxy's loads and frees, so that
// its call counters can be read afterwards.
struct FixtureCounters {
  plat::LibHandle lib;
  // This extra reference keeps the fixture mapped while the proxy loads and frees it. The
  // fixture's counters therefore keep counting across those cycles and can be read afterwards.
  explicit FixtureCounters(const std::string &name) : lib(plat::LoadLibrary(fixturePath(name))) {}
  ~FixtureCounters() { plat::FreeLibrary(lib); }
  int32_t call(const char *fn) const {
    // Counter exports take no arguments. A fixture without the named export gives -1 instead of a
    // call through a null pointer.
    auto f = reinterpret_cast<int32_t (*)()>(plat::GetProcAddress(lib, fn));
    return f ? f() : -1;
  }
  int32_t creates() const { return call("FixDev_CreateCalls"); }
  int32_t destroys() const { return call("FixDev_DestroyCalls"); }
};

// BindProc always stores the looked-up address, or null when the name is missing, into the entry.
// It folds the outcome into allOk and returns the new allOk, so a false allOk stays false even
// after a successful lookup.
TEST(BindProc, LooksUpEvenWhenAlreadyFailedAndFoldsTheOutcome) {
  plat::LibHandle lib = plat::LoadLibrary("fixdev_ok.so");
  ASSERT_NE(lib, nullptr) << plat::LastLoadError();
  PZyxxxDevice_Open open = nullptr;
  bool allOk = false;
  // allOk starts false, so the call returns false although the entry is found and stored.
  EXPECT_FALSE(BindProc(lib, allOk, open, "ZyxxxDevice_Open"));
  EXPECT_EQ(reinterpret_cast<void *>(open), plat::GetProcAddress(lib, "ZyxxxDevice_Open"));
  EXPECT_NE(open, nullptr);

  allOk = true;
  EXPECT_TRUE(BindProc(lib, allOk, open, "ZyxxxDevice_Open"));
  EXPECT_TRUE(allOk);
  // A missing name clears allOk and overwrites the entry with null, even though the entry held a
  // valid address.
  EXPECT_FALSE(BindProc(lib, allOk, open, "ZyxxxDevice_NoSuchFunction"));
  EXPECT_FALSE(allOk);
  EXPECT_EQ(open, nullptr);

  allOk = true;
  // entry starts non-null so the test can see that a lookup on a null library writes null. This
  // form of BindProc takes pointers instead of references.
  void *entry = &allOk;
  EXPECT_FALSE(BindProc(nullptr, &allOk, &entry, "ZyxxxDevice_Open"));
  EXPECT_EQ(entry, nullptr);
  plat::FreeLibrary(lib);
}

// The code for each fixture depends on the interface version it reports and on whether its
// library-level exports exist. 0x80000000 counts as usable only because the comparison is
// unsigned: read as signed it would be negative and below 0x02050000.
TEST(CheckDeviceLibrary, VersionAndLibraryLevelEntries) {
  const struct {
    const char *file;
    int32_t code;
  } cases[] = {
      {"fixdev_ok.so", zyproxy::kLibraryUsable},        // 0x02050000
      {"fixdev_v80000000.so", zyproxy::kLibraryUsable}, // compared unsigned
      {"fixdev_nooutvar.so", zyproxy::kLibraryUsable},  // device functions are not its business
      {"fixdev_v0204ffff.so", zyproxy::kLibraryTooOld},
      {"fixdev_nogetinfo.so", zyproxy::kLibraryIncomplete},
  };
  for (const auto &c : cases) {
    plat::LibHandle lib = plat::LoadLibrary(c.file);
    ASSERT_NE(lib, nullptr) << c.file;
    EXPECT_EQ(zyproxy::CheckDeviceLibrary(lib), c.code) << c.file;
    // The check only binds entries in the module it is given. The caller keeps ownership and frees
    // the module below.
    EXPECT_TRUE(isLoaded(c.file)) << c.file << ": the check must not free the module";
    // All five are looked up whatever is missing.
    EXPECT_NE(zyproxy::ZyxxxLibrary_InterfaceVersion, nullptr) << c.file;
    EXPECT_NE(zyproxy::ZyxxxDevice_GetFirmwaresList, nullptr) << c.file;
    // Only the fixture without GetInfo leaves that entry null, so a null entry must go with the
    // incomplete code and nothing else.
    EXPECT_EQ(zyproxy::ZyxxxLibrary_GetInfo == nullptr, c.code == zyproxy::kLibraryIncomplete) << c.file;
    plat::FreeLibrary(lib);
    // One FreeLibrary unmaps the fixture, which shows the check took no reference of its own.
    EXPECT_FALSE(isLoaded(c.file)) << c.file;
  }
}

// CheckDeviceLibrary also binds the zyproxy entries used to choose a device. Calling them reaches
// the checked fixture, which lists one device and one firmware.
TEST(CheckDeviceLibrary, ChooserEntriesReachTheCheckedLibrary) {
  plat::LibHandle lib = plat::LoadLibrary("fixdev_ok.so");
  ASSERT_EQ(zyproxy::CheckDeviceLibrary(lib), 0);
  TNameList names;
  EXPECT_EQ(zyproxy::ZyxxxDevice_GetDevicesList(&names), 1);
  EXPECT_STREQ(names.Entry[0], "FIXDEV0");
  EXPECT_EQ(zyproxy::ZyxxxDevice_GetFirmwaresList(&names), 1);
  EXPECT_STREQ(names.Entry[0], "FIXFIRMWARE");
  plat::FreeLibrary(lib);
}

TEST(Proxy, StartsEmpty) {
  TZy5nnDevice proxy;
  EXPECT_EQ(proxy.Module, kNoModule);
  EXPECT_EQ(proxy.Open, nullptr);
  EXPECT_EQ(proxy.FreqDivider, nullptr);
  // Unloading an empty proxy must leave Module as it is.
  proxy.UnloadDeviceLibrary();  // nothing to release
  EXPECT_EQ(proxy.Module, kNoModule);
}

// Each refused fixture is tried twice. The first try has no outside reference and shows the proxy
// frees what it loaded. The second holds the fixture mapped through FixtureCounters, so the create
// counter can show no device was made.
TEST(Proxy, RefusedLibrariesAreFreedWithoutCreatingADevice) {
  for (const char *file : {"fixdev_nogetinfo.so", "fixdev_nooutvar.so", "fixdev_v0204ffff.so"}) {
    {
      TZy5nnDevice proxy;
      EXPECT_FALSE(proxy.LoadDeviceLibrary(file)) << file;
      EXPECT_EQ(proxy.Module, kNoModule) << file;
      EXPECT_FALSE(isLoaded(file)) << file;
    }
    FixtureCounters counters(file);
    TZy5nnDevice proxy;
    EXPECT_FALSE(proxy.LoadDeviceLibrary(file)) << file;
    EXPECT_EQ(counters.creates(), 0) << file;
  }
}

TEST(Proxy, MissingFileLeavesTheProxyEmpty) {
  TZy5nnDevice proxy;
  EXPECT_FALSE(proxy.LoadDeviceLibrary("fixdev_no_such_library.so"));
  // An empty name is refused like a missing file.
  EXPECT_FALSE(proxy.LoadDeviceLibrary(""));
  EXPECT_EQ(proxy.Module, kNoModule);
}

TEST(Proxy, LoadBindsEveryEntryAndCreatesOneDevice) {
  // Made before the proxy, so the fixture stays mapped after UnloadDeviceLibrary and destroys()
  // can still be read.
  FixtureCounters counters("fixdev_ok.so");
  TZy5nnDevice proxy;
  ASSERT_TRUE(proxy.LoadDeviceLibrary("fixdev_ok.so"));
  EXPECT_NE(proxy.Module, kNoModule);
  EXPECT_EQ(counters.creates(), 1);
  int bound = 0;
// The X-macro list expands once per entry. Only entries whose kind marks a device function add to
// bound, so the sum counts the non-null device entries.
#define COUNT_BOUND(fam, kind, ret, name, target, params, args) \
  ZYPROXY_IF_DEVICE_##kind(bound += proxy.name != nullptr;)
  ZY_DEVICE_FUNCTIONS(COUNT_BOUND)
#undef COUNT_BOUND
  EXPECT_EQ(bound, 233);
  EXPECT_EQ(proxy.Open("FIXDEV0", "FIXFIRMWARE"), 0);

  proxy.UnloadDeviceLibrary();
  EXPECT_EQ(proxy.Module, kNoModule);
  EXPECT_EQ(counters.destroys(), 1);
  EXPECT_NE(proxy.Open, nullptr);  // entries keep their last addresses
  proxy.UnloadDeviceLibrary();     // second call does nothing
  // The second unload changes neither counter, and unloading never creates a device.
  EXPECT_EQ(counters.destroys(), 1);
  EXPECT_EQ(counters.creates(), 1);
}

// Each fixture's Open result must pass through the proxy's entry unchanged.
TEST(Proxy, OpenResultsComeThroughTheEntry) {
  const struct {
    const char *file;
    int32_t result;
  } cases[] = {{"fixdev_open1.so", 1}, {"fixdev_open2.so", 2}, {"fixdev_open3.so", 3}};
  for (const auto &c : cases) {
    TZy5nnDevice proxy;
    ASSERT_TRUE(proxy.LoadDeviceLibrary(c.file)) << c.file;
    EXPECT_EQ(proxy.Open("FIXDEV0", "FIXFIRMWARE"), c.result) << c.file;
    proxy.UnloadDeviceLibrary();
  }
}

TEST(Proxy, LoadingIntoALoadedProxyReleasesTheOldLibraryFirst) {
  {
    FixtureCounters counters("fixdev_ok.so");
    TZy5nnDevice proxy;
    ASSERT_TRUE(proxy.LoadDeviceLibrary("fixdev_ok.so"));
    EXPECT_FALSE(proxy.LoadDeviceLibrary("fixdev_no_such_library.so"));
    EXPECT_EQ(counters.destroys(), 1);
    EXPECT_EQ(proxy.Module, kNoModule);
  }
  TZy5nnDevice proxy;
  ASSERT_TRUE(proxy.LoadDeviceLibrary("fixdev_ok.so"));
  // Loading a second library unmaps the first, and a later failed load unmaps the second, leaving
  // nothing mapped.
  ASSERT_TRUE(proxy.LoadDeviceLibrary("fixdev_v80000000.so"));
  EXPECT_FALSE(isLoaded("fixdev_ok.so"));
  EXPECT_TRUE(isLoaded("fixdev_v80000000.so"));
  EXPECT_FALSE(proxy.LoadDeviceLibrary("fixdev_no_such_library.so"));
  EXPECT_FALSE(isLoaded("fixdev_v80000000.so"));
}

TEST(Proxy, DrivesTheRealDeviceLibrary) {
  TZy5nnDevice proxy;
  ASSERT_TRUE(proxy.LoadDeviceLibrary("Zy310vx.so")) << plat::LastLoadError();
  EXPECT_EQ(proxy.DeviceIndex(), 0);
  EXPECT_EQ(proxy.FreqDivider(), 1);  // a device exists (no device reads 0)
  // After the load, the library-level zyproxy entries point into the real library.
  EXPECT_EQ(zyproxy::ZyxxxLibrary_InterfaceVersion(), 0x02050000u);
  proxy.UnloadDeviceLibrary();
  EXPECT_EQ(proxy.Module, kNoModule);
}

}  // namespace
