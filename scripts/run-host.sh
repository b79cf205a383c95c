#!/usr/bin/env bash
# Starts the sample host from the build folder with the simulated device. A fresh build
# folder has no settings yet; a Vidmora.ini naming the simulated device is written first, so
# that the host opens it without the first-start wizard. The host starts without capture:
# its button "Захват" starts live video.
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
