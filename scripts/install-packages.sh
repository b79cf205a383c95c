#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet. While another package
# manager runs (a desktop's automatic updates just after it boots, another install), it waits
# for it, up to APT_LOCK_WAIT_S seconds (300 by default), saying so, and then goes on; any
# other failure ends it with the package manager's own message and status.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
LOCK_WAIT_S=${APT_LOCK_WAIT_S:-300}
RETRY_S=3
log=$(mktemp)
trap 'rm -f "$log"' EXIT

locked() { grep -q "^E: Could not get lock" "$log"; }

# apt-get with the given arguments, its output shown. apt itself waits for dpkg's locks
# (DPkg::Lock::Timeout), and says so; for the locks of the package lists and of the download
# folder it does not wait but fails at once, so the command is tried again here every
# RETRY_S seconds, its output kept back while it only meets a lock.
apt_get() {
  local status waited=0
  set +e
  $SUDO apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT_S" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  while [ "$status" -ne 0 ] && locked && [ "$waited" -lt "$LOCK_WAIT_S" ]; do
    [ "$waited" -eq 0 ] && echo "Waiting up to $LOCK_WAIT_S s for the other package manager to finish..."
    sleep "$RETRY_S"
    waited=$((waited + RETRY_S))
    $SUDO apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT_S" "$@" >"$log" 2>&1
    status=$?
    if ! locked || [ "$waited" -ge "$LOCK_WAIT_S" ]; then cat "$log"; fi
  done
  set -e
  return "$status"
}

apt_get update -q
apt_get install -y -q "${missing[@]}"
