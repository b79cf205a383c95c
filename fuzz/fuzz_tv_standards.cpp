// The block "TV_SIGNALS_LIST" (the input cut or padded to the table's 6672 bytes) loaded
// from the settings store, then a walk of the standards editor over it: every entry shown,
// checked, applied, saved and copied, one deleted, the editor shown modally, and the table
// saved and loaded back unchanged.
#include <QListWidget>
#include <cstring>

#include "fuzz_env.h"
#include "recording_dialogs.h"
#include "tv_standards_form.h"
#include "vm_cfg.h"

FUZZ_APPLICATION_ASAN_OPTIONS()

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  StartFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string block = Fitted(InputBytes(data, size), sizeof(TTvStandardList));
  CfgStore() = TCfgStore();
  WriteCfgBlock(kTvSignalsBlockName, block.data(), static_cast<int32_t>(block.size()));
  std::memset(&Standards, 0, sizeof Standards);
  LoadStandards(0);

  RecordingDialogs dialogs;
  TEditSignal *form = plat::CreateForm<TEditSignal>(nullptr);
  int applied = 0;
  form->OnApplySignal = [&](TTvSignal) { ++applied; };
  for (int32_t i = 0; i < form->ListBox->count() + 1; ++i) {
    form->ReInitListBox(i);
    form->ButCheckClick();
    form->ButApplyClick();
    form->ButSaveClick();
    form->BoxClick();
  }
  form->ReInitListBox(Standards.Count - 1);
  form->ButNewClick();
  form->ButDelClick();
  form->Execute(Standards.Items[0].Signal);
  plat::FreeForm(form);

  FuzzCheck(StandardsListSound(Standards), "the table stays one the editor can show");
  const TTvStandardList edited = Standards;
  SaveStandards(0);
  std::memset(&Standards, 0, sizeof Standards);
  LoadStandards(0);
  FuzzCheck(std::memcmp(&edited, &Standards, sizeof Standards) == 0, "the table saves and loads back");
  return 0;
}
