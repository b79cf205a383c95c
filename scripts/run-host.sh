#!/usr/bin/env bash
# Starts the sample host from the build folder with the simulated device. A fresh build
# folder has no settings yet; the capture library's Vidmora.ini then names the simulated
# device, so that live video shows at once.
set -euo pipefail
bin="$1"
if [ ! -x "$bin/VidmoraTest" ]; then
  echo "The sample host is not built yet; the libraries are in $bin:"
  ls "$bin"/*.so
  exit 0
fi
ini="$bin/Vidmora.ini"
if [ ! -e "$ini" ]; then
  printf '[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n' >"$ini"
fi
cd "$bin"
exec ./VidmoraTest
