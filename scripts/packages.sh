# Sourced by the scripts that need Debian packages: install_missing TAG PACKAGE... installs those
# not installed yet, through sudo when not root; TAG starts each line it prints.
install_missing() {
  local tag=$1
  shift
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "$tag: installing ${missing[*]}"
  local sudo=
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "$tag: these packages are missing and installing them needs root: ${missing[*]}" >&2
      echo "$tag: run this as root, or install them with apt-get" >&2
      exit 1
    fi
    sudo=sudo
  fi
  # sudo drops the environment: env carries the setting through it.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
