# tests/install_missing.sh: sourced by the CI steps. install_missing takes
# apt-get options (beginning with "-") and Debian packages, and installs
# those of the packages that are not installed yet, through sudo when not
# root.
install_missing() {
  local options=() missing=() package
  for package in "$@"; do
    if [[ $package == -* ]]; then
      options+=("$package")
    elif ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${options[@]}" "${missing[@]}"
}
