// What lies at the paths of the settings files and the recording file, as a hostile file
// system may have it: links to devices, pipes, sockets and folders, a huge sparse INI file,
// saves killed half-way, links planted at the recording file and settings that name a file
// of the installation as the recording file; and a shared install, whose folder an ordinary
// user may not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "frame_storage.h"
#include "main_form.h"
#include "main_window_env.h"
#include "recording_dialogs.h"
#include "test_files.h"
#include "tv_standards.h"
#include "unprivileged.h"
#include "vm_atomic_file.h"
#include "vm_cfg.h"
#include "vm_dynlib.h"
#include "vm_inifile.h"

namespace {

// Ends the test program with a message when a step has not finished in time: a start-up
// that blocks on a pipe would otherwise wait until CTest's own timeout.
class Watchdog {
 public:
  Watchdog(const char *what, int seconds)
      : thread_([this, what, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "%s did not finish within %d s\n", what, seconds);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

enum class Node { Fifo, Socket, Folder, CharDevice };
const char *NodeName(Node n) {
  static const char *names[] = {"a pipe", "a socket", "a folder", "a character device"};
  return names[static_cast<int>(n)];
}

// Makes a node of that kind at `path`; false when the system refuses (a device needs root).
bool MakeNode(Node kind, const std::string &path) {
  switch (kind) {
    case Node::Fifo: return mkfifo(path.c_str(), 0666) == 0;
    case Node::Folder: return mkdir(path.c_str(), 0777) == 0;
    case Node::CharDevice: return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;  // the zero device
    case Node::Socket: {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (path.size() >= sizeof addr.sun_path) return false;
      std::memcpy(addr.sun_path, path.c_str(), path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
      if (fd >= 0) close(fd);
      return ok;
    }
  }
  return false;
}

struct stat LinkStat(const std::string &path) {
  struct stat st{};
  lstat(path.c_str(), &st);
  return st;
}

// Every name in a folder, links that lead nowhere included.
size_t Entries(const std::string &dir) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

bool IsLink(const std::string &path) { return S_ISLNK(LinkStat(path).st_mode); }
bool IsRegular(const std::string &path) { return S_ISREG(LinkStat(path).st_mode); }

// The two settings writers, each replacing the file at `path`.
struct Writer {
  const char *name;
  bool (*save)(const std::string &path);
};
bool SaveStore(const std::string &path) {
  TCfgStore store;
  store.SetFileName(path);
  store.WriteBlock("MainCfgBlock", "new", 3);
  return store.SaveFile();
}
bool SaveIni(const std::string &path) {
  plat::TIniFile ini(path);
  ini.WriteString("Device", "DeviceName", "new");
  return ini.UpdateFile();
}
const Writer kWriters[] = {{"Vidmora.sav", SaveStore}, {"Vidmora.ini", SaveIni}};

class SettingsPaths : public ::testing::Test {
 protected:
  // Puts `kind` at nodes/<kind> and the settings file `name` as a link to it, or the node
  // itself at the settings path. False when the node cannot be made here.
  bool Plant(Node kind, const std::string &name, bool behindLink) {
    if (behindLink) mkdir(dir_.file("nodes").c_str(), 0777);
    node_ = behindLink ? dir_.file("nodes/node") : dir_.file(name);
    if (!MakeNode(kind, node_)) return false;
    return !behindLink || symlink(node_.c_str(), dir_.file(name).c_str()) == 0;
  }
  // Every writer refuses to replace the node and leaves it, and the link to it, as they were.
  void ExpectEveryWriterLeavesItAlone(Node kind) {
    const Watchdog watchdog("saving over what is not a regular file", 30);
    for (bool behindLink : {true, false})
      for (const Writer &w : kWriters) {
        SCOPED_TRACE(std::string(w.name) + (behindLink ? " a link to " : " is ") + NodeName(kind));
        ASSERT_TRUE(Plant(kind, w.name, behindLink));
        const struct stat before = LinkStat(node_);
        EXPECT_FALSE(w.save(dir_.file(w.name)));
        const struct stat after = LinkStat(node_);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(IsLink(dir_.file(w.name)), behindLink);
        EXPECT_EQ(Entries(dir_.path()), behindLink ? 2u : 1u);  // no temporary file left
        std::filesystem::remove_all(dir_.file("nodes"));
        std::filesystem::remove_all(dir_.file(w.name));
      }
  }

  TempDir dir_;
  std::string node_;
};

TEST_F(SettingsPaths, SavesNeverReplaceAPipeASocketOrAFolder) {
  for (Node kind : {Node::Fifo, Node::Socket, Node::Folder}) ExpectEveryWriterLeavesItAlone(kind);
}

TEST_F(SettingsPaths, SavesNeverReplaceADeviceNode) {
  if (!MakeNode(Node::CharDevice, dir_.file("probe")))
    GTEST_SKIP() << "making a device node needs root (and CAP_MKNOD): " << std::strerror(errno);
  unlink(dir_.file("probe").c_str());
  ExpectEveryWriterLeavesItAlone(Node::CharDevice);
}

TEST_F(SettingsPaths, ALinkThatLeadsNowhereIsLeftAsItIs) {
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(symlink(dir_.file("missing/settings").c_str(), dir_.file(w.name).c_str()), 0);
    EXPECT_FALSE(w.save(dir_.file(w.name)));
    EXPECT_TRUE(IsLink(dir_.file(w.name)));
    EXPECT_EQ(Entries(dir_.path()), 1u);
    unlink(dir_.file(w.name).c_str());
  }
}

// Users may keep their settings elsewhere and link to them: the file linked to is replaced
// (its temporary file made beside it) and the link stays.
TEST_F(SettingsPaths, ALinkToARegularFileIsFollowed) {
  const TempDir elsewhere;
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(w.name);
    const std::string target = elsewhere.file(w.name);
    WriteFileBytes(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink(target.c_str(), dir_.file(w.name).c_str()), 0);
    EXPECT_TRUE(w.save(dir_.file(w.name)));
    EXPECT_TRUE(IsLink(dir_.file(w.name)));
    EXPECT_TRUE(IsRegular(target));
    EXPECT_NE(ReadFileBytes(target).find("new"), std::string::npos);
    EXPECT_EQ(LinkStat(target).st_mode & 0777, 0640u);
  }
  EXPECT_EQ(Entries(dir_.path()), 2u);
  EXPECT_EQ(Entries(elsewhere.path()), 2u);
}

TEST_F(SettingsPaths, APipeReadsAsAMissingFile) {
  ASSERT_EQ(mkfifo(dir_.file("Vidmora.sav").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo(dir_.file("Vidmora.ini").c_str(), 0666), 0);
  const Watchdog watchdog("reading the settings from pipes", 10);
  TCfgStore store;
  store.SetFileName(dir_.file("Vidmora.sav"));
  EXPECT_FALSE(store.LoadFile());
  plat::TIniFile ini(dir_.file("Vidmora.ini"));
  EXPECT_EQ(ini.Text(), "");
}

// The main window with a pipe at one or both settings paths starts with the defaults of
// what it could not read, and shutdown writes only the regular file.
TEST_F(SettingsPaths, PipesAtTheSettingsPathsGiveDefaultsAndStayPipes) {
  const struct {
    bool iniPipe, savPipe;
  } rows[] = {{true, false}, {false, true}, {true, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.iniPipe ? "pipe at Vidmora.ini " : "") + (r.savPipe ? "pipe at Vidmora.sav" : ""));
    const TempDir dir;
    RecordingDialogs dialogs;
    FreshMainWindowSettings(dir);
    std::memset(&Standards, 0, sizeof Standards);
    if (!r.iniPipe) WriteFileBytes(dir.file("Vidmora.ini"), kZyDevice);
    for (const char *name : {"Vidmora.ini", "Vidmora.sav"}) {
      const bool pipe = std::string(name) == "Vidmora.ini" ? r.iniPipe : r.savPipe;
      ASSERT_TRUE(!pipe || mkfifo(dir.file(name).c_str(), 0666) == 0) << name;
    }
    {
      const Watchdog watchdog("start-up and shutdown with pipes at the settings paths", 60);
      TMain *m = plat::CreateForm<TMain>(0);
      EXPECT_EQ(m->DeviceProxy != nullptr, !r.iniPipe);
      EXPECT_EQ(MainConfig.Allocation, StorageFile);
      EXPECT_EQ(MainConfig.DiskSpaceReserved, 1024u);
      EXPECT_EQ(MainConfig.MemorySpaceReserved, 4u);
      EXPECT_EQ(Standards.Count, TvStandardsFixedCount);  // the built-in table
      FreeMainWindow();
    }
    for (const char *name : {"Vidmora.ini", "Vidmora.sav"}) {
      const bool pipe = std::string(name) == "Vidmora.ini" ? r.iniPipe : r.savPipe;
      EXPECT_EQ(S_ISFIFO(LinkStat(dir.file(name)).st_mode), pipe) << name;
      EXPECT_EQ(IsRegular(dir.file(name)), !pipe) << name;
    }
    EXPECT_EQ(Entries(dir.path()), 2u);
  }
}

// A gigabyte of zero bytes behind the keys is never read: start-up is quick, the keys
// count, and the save writes a small, clean file.
TEST_F(SettingsPaths, AHugeSparseIniIsReadOnlyUpToItsBound) {
  RecordingDialogs dialogs;
  FreshMainWindowSettings(dir_);
  const std::string ini = dir_.file("Vidmora.ini");
  WriteFileBytes(ini, std::string(kZyDevice) + "[Extra]\nKept=1\n");
  ASSERT_EQ(truncate(ini.c_str(), 1 << 30), 0);
  {
    const Watchdog watchdog("start-up and shutdown with a 1 GB settings file", 60);
    TMain *m = plat::CreateForm<TMain>(0);
    EXPECT_NE(m->DeviceProxy, nullptr);
    FreeMainWindow();
  }
  const std::string text = ReadFileBytes(ini);
  EXPECT_LT(text.size(), 4096u);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_NE(text.find("DeviceName=ZY310VX0\n"), std::string::npos);
  EXPECT_NE(text.find("[Extra]\nKept=1\n"), std::string::npos);
  EXPECT_NE(text.find("[StorageDialog]\n"), std::string::npos);
}

// A shared install: the folder is another user's (root's, mode 0755) and the ordinary user
// may write only the settings files in it (mode 0666). No temporary file can be made there,
// so a save writes such a file in place, longer or shorter than before, also through a link;
// anything else fails as in any folder and stays as it was, and so does a file that has no
// room to grow.
TEST(SettingsSharedFolder, SavesWriteTheFilesTheUserMayWriteInPlace) {
  enum Kind { Shared, LinkToShared, ReadOnly, Missing, LinkToNowhere, Pipe, Folder, Device };
  struct Row {
    const char *what;
    Kind kind;
    std::string old;
    bool saved;
    bool noRoom = false;  // the file may not grow past its old length, as on a full disk
  };
  const Row rows[] = {
      {"a shared file shorter than the new one", Shared, "x", true},
      {"a shared file longer than the new one", Shared, std::string(100000, '#') + "\n", true},
      {"a shared file with no room for the new one", Shared, "x", false, true},
      {"a link to a shared file in another such folder", LinkToShared, "x", true},
      {"a file the user may not write", ReadOnly, "x", false},
      {"no file yet", Missing, "", false},
      {"a link that leads nowhere", LinkToNowhere, "", false},
      {"a pipe", Pipe, "", false},
      {"a folder", Folder, "", false},
      {"a device node", Device, "", false},
  };
  for (const Row &r : rows)
    for (const Writer &w : kWriters) {
      SCOPED_TRACE(std::string(w.name) + " is " + r.what);
      unprivileged::SharedFolder folder, elsewhere;
      const std::string path = folder.file(w.name);
      std::string target = path;  // the file the save should write
      bool planted = true;
      folder.Writable([&] {
        switch (r.kind) {
          case Shared: folder.Share(w.name, r.old); break;
          case ReadOnly: folder.Put(w.name, r.old, 0444); break;
          case LinkToShared:
            elsewhere.Share(w.name, r.old);
            target = elsewhere.file(w.name);
            planted = symlink(target.c_str(), path.c_str()) == 0;
            break;
          case LinkToNowhere: planted = symlink(folder.file("missing").c_str(), path.c_str()) == 0; break;
          case Pipe: planted = MakeNode(Node::Fifo, path); break;
          case Folder: planted = MakeNode(Node::Folder, path); break;
          case Device: planted = MakeNode(Node::CharDevice, path); break;
          case Missing: break;
        }
      });
      if (!planted && r.kind == Device) continue;  // only root makes device nodes
      ASSERT_TRUE(planted);
      const struct stat before = LinkStat(target);
      const size_t entries = Entries(folder.path());
      // What the same save writes in a folder the user may write.
      std::string expected;
      if (r.saved || r.noRoom) {
        const TempDir open;
        WriteFileBytes(open.file(w.name), r.old);
        ASSERT_TRUE(w.save(open.file(w.name)));
        expected = ReadFileBytes(open.file(w.name));
        ASSERT_TRUE(!r.noRoom || expected.size() > r.old.size());
      }

      std::string why;
      const std::optional<int> result = unprivileged::Run(
          folder.path(),
          [&] {
            const FileSizeLimit limit(r.noRoom ? r.old.size() : RLIM_INFINITY);
            return w.save(path) ? 0 : 1;
          },
          why);
      if (!result) GTEST_SKIP() << why;
      EXPECT_EQ(*result == 0, r.saved);
      const struct stat after = LinkStat(target);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(Entries(folder.path()), entries) << "nothing made beside it";
      EXPECT_EQ(IsLink(path), r.kind == LinkToShared || r.kind == LinkToNowhere);
      if (r.saved || r.noRoom || r.kind == ReadOnly) {
        EXPECT_EQ(ReadFileBytes(target), r.saved ? expected : r.old);
      }
    }
}

// Saves killed at random points leave the old file or the new one, and whatever temporary
// files they left are gone after the next save. Each child saves over and over; it is
// killed a random while after its first save, once a temporary file shows, so that most
// kills land inside a save however slowly the machine runs.
TEST_F(SettingsPaths, TheNextSaveRemovesWhatKilledSavesLeft) {
  const std::string path = dir_.file("Vidmora.ini");
  auto contents = [](int version) { return std::string(1 << 20, static_cast<char>('a' + version % 26)); };
  ASSERT_TRUE(plat::WriteFileAtomic(path, contents(0)));
  std::mt19937 random(15);
  int leftBehind = 0;
  for (int kill = 0; kill < 100 && (kill < 10 || leftBehind == 0); ++kill) {
    int saving[2];
    ASSERT_EQ(pipe(saving), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saving[0]);
      for (int version = 1; version < 100000; ++version) {
        plat::WriteFileAtomic(path, contents(version));
        if (version == 1 && write(saving[1], "s", 1) != 1) _exit(1);
      }
      _exit(0);
    }
    close(saving[1]);
    char saved = 0;
    const bool started = read(saving[0], &saved, 1) == 1;
    close(saving[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    for (int poll = 0; started && poll < 20000 && Entries(dir_.path()) == 1; ++poll)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "the saving child ended before its first save";
    const std::string now = ReadFileBytes(path);
    ASSERT_EQ(now.size(), size_t(1) << 20);  // the old file or a new one, never a mixture
    ASSERT_EQ(now.find_first_not_of(now[0]), std::string::npos);
    leftBehind += Entries(dir_.path()) > 1 ? 1 : 0;
  }
  ASSERT_GT(leftBehind, 0) << "no kill landed inside a save";
  ASSERT_TRUE(plat::WriteFileAtomic(path, "final"));
  EXPECT_EQ(Entries(dir_.path()), 1u);
  EXPECT_EQ(ReadFileBytes(path), "final");
}

// A temporary file of another save still in progress (it holds its lock), or a file of
// that name that is not a regular file, is not a leftover.
TEST_F(SettingsPaths, OnlyAbandonedTemporaryFilesAreRemoved) {
  const std::string path = dir_.file("Vidmora.sav");
  const std::string busy = path + ".saving-Busy01", other = path + ".saving-Link01";
  WriteFileBytes(busy, "in progress");
  const int fd = open(busy.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  ASSERT_EQ(symlink(dir_.file("kept").c_str(), other.c_str()), 0);
  WriteFileBytes(dir_.file("kept"), "kept");
  WriteFileBytes(path + ".saving-Stale1", "stale");
  WriteFileBytes(path + ".backup", "the user's own");
  ASSERT_TRUE(plat::WriteFileAtomic(path, "new"));
  close(fd);
  EXPECT_EQ(ReadFileBytes(busy), "in progress");
  EXPECT_TRUE(IsLink(other));
  EXPECT_EQ(ReadFileBytes(dir_.file("kept")), "kept");
  EXPECT_EQ(ReadFileBytes(path + ".backup"), "the user's own");
  EXPECT_FALSE(IsRegular(path + ".saving-Stale1"));
  EXPECT_EQ(Entries(dir_.path()), 5u);
}

// What lies at the recording file's name before the buffer takes it: a link is never
// followed (its target keeps its bytes) and a fresh file replaces it; a file with another
// name keeps it too; a node that is not a regular file is neither opened nor removed.
TEST_F(SettingsPaths, TheRecordingFileNeverWritesThroughWhatLiesAtItsName) {
  const std::string name = dir_.file(StorageFileName), victim = dir_.file("victim");
  const plat::DiskFigures disk{64 << 20, 128 << 20};
  plat::SetDiskFiguresOverride(&disk);
  struct Row {
    const char *what;
    std::function<bool()> plant;
    bool taken;
  };
  const Row rows[] = {
      {"a link to a file", [&] { return symlink(victim.c_str(), name.c_str()) == 0; }, true},
      {"a link that leads nowhere", [&] { return symlink(dir_.file("new").c_str(), name.c_str()) == 0; }, true},
      {"a second name of a file", [&] { return link(victim.c_str(), name.c_str()) == 0; }, true},
      {"a pipe", [&] { return MakeNode(Node::Fifo, name); }, false},
      {"a folder", [&] { return MakeNode(Node::Folder, name); }, false},
      {"a socket", [&] { return MakeNode(Node::Socket, name); }, false},
  };
  const std::vector<uint8_t> frame(16 * 16, 0x5A);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    WriteFileBytes(victim, "precious bytes");
    ASSERT_TRUE(r.plant());
    const struct stat planted = LinkStat(name);
    {
      TFrameStorage s;
      s.SetTempDir(dir_.path());
      s.SetAllocation(StorageFile);
      EXPECT_EQ(s.F.Allocation, r.taken ? StorageFile : StorageNone);
      EXPECT_EQ(s.F.Capacity > 0, r.taken);
      if (r.taken) {
        EXPECT_TRUE(IsRegular(name));
        EXPECT_EQ(LinkStat(name).st_nlink, 1u);
        EXPECT_TRUE(s.AddFrame(frame.data()));
      } else {
        EXPECT_EQ(LinkStat(name).st_mode, planted.st_mode);
      }
    }
    EXPECT_EQ(ReadFileBytes(victim), "precious bytes");
    EXPECT_EQ(access(dir_.file("new").c_str(), F_OK), -1);
    EXPECT_EQ(access(name.c_str(), F_OK) == 0, !r.taken);
    std::filesystem::remove_all(name);
  }
  plat::SetDiskFiguresOverride(nullptr);
}

TEST_F(SettingsPaths, TheRecordingFileNeverOpensADeviceNode) {
  const std::string name = dir_.file(StorageFileName);
  if (!MakeNode(Node::CharDevice, name))
    GTEST_SKIP() << "making a device node needs root (and CAP_MKNOD): " << std::strerror(errno);
  TFrameStorage s;
  s.SetTempDir(dir_.path());
  s.SetAllocation(StorageFile);
  EXPECT_EQ(s.F.Allocation, StorageNone);
  EXPECT_TRUE(S_ISCHR(LinkStat(name).st_mode));
}

// A plain old file of that name is the buffer's own from an earlier run: it is emptied and
// used, as before.
TEST_F(SettingsPaths, APlainOldRecordingFileIsEmptied) {
  const std::string name = dir_.file(StorageFileName);
  WriteFileBytes(name, std::string(1000, 'o'));
  const ino_t inode = LinkStat(name).st_ino;
  TFrameStorage s;
  s.SetTempDir(dir_.path());
  s.SetAllocation(StorageFile);
  EXPECT_EQ(s.F.Allocation, StorageFile);
  EXPECT_EQ(LinkStat(name).st_size, 0);
  EXPECT_EQ(LinkStat(name).st_ino, inode);
}

// A file of another user at that name is theirs, not an old buffer: it keeps its bytes and a
// fresh file of ours takes the name.
TEST_F(SettingsPaths, AnotherUsersFileAtTheRecordingNameKeepsItsBytes) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string name = dir_.file(StorageFileName);
  WriteFileBytes(name, "their bytes");
  ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
  const int theirs = open(name.c_str(), O_RDONLY);
  ASSERT_GE(theirs, 0);
  TFrameStorage s;
  s.SetTempDir(dir_.path());
  s.SetAllocation(StorageFile);
  EXPECT_EQ(s.F.Allocation, StorageFile);
  EXPECT_EQ(LinkStat(name).st_uid, geteuid());
  const std::vector<uint8_t> frame(16 * 16, 0x5A);
  EXPECT_TRUE(s.AddFrame(frame.data()));
  char bytes[32] = {};
  EXPECT_EQ(pread(theirs, bytes, sizeof bytes, 0), 11);
  EXPECT_STREQ(bytes, "their bytes");
  close(theirs);
}

// Hand-edited settings that name, as the recording file, a file of the installation or one
// outside the recording folder (also a device library not there yet, which the device
// search would find): the start records to the default name in that folder, the run and its
// shutdown leave every file but the two settings files byte for byte as they were, and
// those two are written back whole, naming the default file.
TEST(RecordingFileName, HostileNamesInTheSettingsLeaveEveryFileWhole) {
  const std::string program = plat::ProgramPath().substr(plat::ProgramDir().size());
  ASSERT_FALSE(program.empty());
  for (const std::string &name : {std::string("Vidmora.ini"), std::string("Vidmora.sav"), std::string("Zy310vx.so"),
                                  std::string("Vidmora.so"), program, std::string("zy999.so"),
                                  std::string("../victim.txt")}) {
    SCOPED_TRACE(name);
    const TempDir root;
    const std::string inst = root.file("inst") + "/";
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    RecordingDialogs dialogs;
    FreshMainWindowSettings(root.file("inst"));
    for (const std::string &file : {std::string("Vidmora.so"), std::string("Zy310vx.so"), program})
      WriteFileBytes(inst + file, "the bytes of " + file);
    WriteFileBytes(root.file("victim.txt"), "the victim's bytes");
    ASSERT_TRUE(SaveStore(inst + "Vidmora.sav"));
    WriteFileBytes(inst + "Vidmora.ini",
                   std::string(kZyDevice) + "[StorageDialog]\nTempDir=" + inst + "\nTempFileName=" + name + "\n");
    auto others = [&] {
      auto files = FilesUnder(root.path());
      files.erase("/inst/Vidmora.ini");
      files.erase("/inst/Vidmora.sav");
      return files;
    };
    const auto before = others();
    TMain *m = plat::CreateForm<TMain>(0);
    EXPECT_NE(m->DeviceProxy, nullptr);
    EXPECT_EQ(m->FrameStorage->F.FileName, inst + StorageFileName);
    EXPECT_GE(m->FrameStorage->F.FileHandle, 0);
    FreeMainWindow();
    EXPECT_EQ(others(), before);
    const std::string ini = ReadFileBytes(inst + "Vidmora.ini");
    EXPECT_NE(ini.find("DeviceName=ZY310VX0\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TempFileName=framestorage.tmp\n"), std::string::npos) << ini;
    TCfgStore store;
    store.SetFileName(inst + "Vidmora.sav");
    EXPECT_TRUE(store.LoadFile());
  }
}

}  // namespace
