// The process-wide table of named TV signal standards: seven built-in entries and up to 57
// added by the operator, kept whole as block "TV_SIGNALS_LIST" of the settings store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vm_abi.h"
#include "zy_device_types.h"

constexpr int32_t TvStandardNameLen = 63;  // characters of code page 1251
constexpr int32_t TvStandardsCapacity = 64;
constexpr int32_t TvStandardsFixedCount = 7;
constexpr char kTvSignalsBlockName[] = "TV_SIGNALS_LIST";

// One named standard. Name is a length byte (0..63) and the characters in code page 1251;
// bytes behind the length are not significant.
struct TTvStandard {
  uint8_t Name[64];
  TTvSignal Signal;
};
static_assert(sizeof(TTvStandard) == 104);
static_assert(offsetof(TTvStandard, Signal) == 64);

// The whole table, stored byte for byte. Entries from Count on are not in use.
struct TTvStandardList {
  int32_t Count;
  int32_t Capacity;
  int32_t FixedCount;  // leading entries that cannot be edited or deleted
  int32_t Reserved;    // never written here: zero in a fresh process, else as loaded
  TTvStandard Items[TvStandardsCapacity];
};
static_assert(sizeof(TTvStandardList) == 6672);
static_assert(offsetof(TTvStandardList, Capacity) == 4 && offsetof(TTvStandardList, FixedCount) == 8 &&
              offsetof(TTvStandardList, Reserved) == 12 && offsetof(TTvStandardList, Items) == 16);

// The shared table; all zero until the settings are loaded.
extern TTvStandardList Standards;

// Count 7, Capacity 64, FixedCount 7 and the seven built-in entries, all 104 bytes of each.
// Entries 7..63 and the reserved word stay as they are.
void SetDefaultStandards();
// The block's load procedure: the block's bytes when Status is 0 and a sound block of the
// table's size is stored, else the built-in entries.
void VM_CALL LoadStandards(int32_t Status);
// The block's save procedure: writes the whole table; a failure is not reported.
void VM_CALL SaveStandards(int32_t Status);

// A table that the editor can show without reading outside it:
// 0 <= FixedCount <= Count <= Capacity <= 64.
bool StandardsListSound(const TTvStandardList &List);

// The name as UTF-8 (a length byte above 63 counts as 63).
std::string StandardName(const TTvStandard &Standard);
// Stores a UTF-8 name, cut to 63 characters of code page 1251; characters outside the
// code page become '?'.
void SetStandardName(TTvStandard &Standard, std::string_view Name);
