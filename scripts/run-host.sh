#!/usr/bin/env bash
# Starts the sample host from the build folder with the simulated device.
set -euo pipefail
bin="$1"
if [ ! -x "$bin/VidmoraTest" ]; then
  echo "The sample host is not built yet; the libraries are in $bin:"
  ls "$bin"/*.so
  exit 0
fi
cd "$bin"
exec ./VidmoraTest
