# shellcheck shell=bash
# Sourced by run.sh and test.sh: installs the Debian packages named in "$@" that are missing.
# Needs root for apt-get (CI and the development machines run as root).
velmora_install() {
  local missing=() lean=()
  # --lean: without the packages only recommended (the desktops' panels pull in whole desktops).
  if [ "${1:-}" = --lean ]; then
    lean=(--no-install-recommends)
    shift
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${lean[@]}" "${missing[@]}" >/dev/null
}
