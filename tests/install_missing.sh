# tests/install_missing.sh: the one place the scripts install from. Sourced
# (POSIX sh, so examples/demo.sh can use it too). install_missing takes
# apt-get options (beginning with "-") and Debian packages, and installs
# those of the packages that are not installed yet, through sudo when not
# root. A package of another architecture (wine32:i386) first adds that
# architecture to dpkg.
install_missing() {
  im_options="" im_missing="" im_sudo=""
  [ "$(id -u)" -eq 0 ] || im_sudo=sudo
  for im_package in "$@"; do
    case $im_package in
      -*) im_options="$im_options $im_package" ;;
      *)
        if ! dpkg-query -W -f='${Status}' "$im_package" 2>/dev/null |
          grep -q "ok installed"; then
          im_missing="$im_missing $im_package"
        fi
        ;;
    esac
  done
  [ -n "$im_missing" ] || return 0
  for im_package in $im_missing; do
    case $im_package in
      *:*)
        im_arch=${im_package##*:}
        if [ "$im_arch" != "$(dpkg --print-architecture)" ] &&
          ! dpkg --print-foreign-architectures | grep -qx "$im_arch"; then
          echo "adding architecture $im_arch"
          $im_sudo dpkg --add-architecture "$im_arch"
        fi
        ;;
    esac
  done
  echo "installing:$im_missing"
  # shellcheck disable=SC2086  # one word per option and package
  $im_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    $im_sudo env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q $im_options $im_missing
}
