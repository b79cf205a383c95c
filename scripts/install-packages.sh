#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet. While another package
# manager runs (a desktop's automatic updates just after it boots, another install), it waits
# for it, saying so, up to APT_LOCK_WAIT_S seconds (300 by default) over the whole run, and
# goes on once the lock is let go; a lock held past the wait, like any other failure, ends it
# with the package manager's own message and status.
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
wait_left=${APT_LOCK_WAIT_S:-300}  # what is left of the wait, shared by both steps
RETRY_S=3
log=$(mktemp)
trap 'rm -f "$log"' EXIT

locked() { grep -q "^E: Could not get lock" "$log"; }

# apt-get with the given arguments. Its messages are in English whatever the desktop's
# language, so that a lock held by another package manager is told from other failures.
# apt does not wait for a lock (its own wait for dpkg's locks is off): the command is tried
# again every RETRY_S seconds, its output kept back while it only meets a lock, and the time
# from a run that met a lock to the next run is taken from the wait.
apt_run() { $SUDO env LC_ALL=C.UTF-8 LANGUAGE= apt-get -o DPkg::Lock::Timeout=0 "$@"; }

apt_get() {
  local status started
  set +e
  started=$SECONDS
  apt_run "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ] && locked && [ "$wait_left" -gt 0 ]; then
    echo "Waiting up to $wait_left s for the other package manager to finish..."
    while [ "$status" -ne 0 ] && locked && [ "$wait_left" -gt 0 ]; do
      sleep $((wait_left < RETRY_S ? wait_left : RETRY_S))
      wait_left=$((wait_left - (SECONDS - started)))
      started=$SECONDS
      apt_run "$@" >"$log" 2>&1
      status=$?
      if ! locked || [ "$wait_left" -le 0 ]; then cat "$log"; fi
    done
  fi
  set -e
  return "$status"
}

apt_get update -q
apt_get install -y -q "${missing[@]}"
