#!/usr/bin/env bash
# Installs with apt-get whatever a fresh machine lacks for building and testing the driver.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang lld clang-format libclang-rt-14-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
  libjpeg-turbo-progs
  libsqlite3-dev
  libfreetype-dev fonts-dejavu-core fonts-ipafont-gothic python3-fonttools
  libpng-dev fonts-liberation2
  libsdl2-dev
  binutils-mingw-w64-x86-64
  snmpd snmp
  g++-multilib qemu-user
)
# The 32-bit x86 build links the i386 SQLite library.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  dpkg --add-architecture i386
fi
packages+=(libsqlite3-dev:i386)
missing=()
for p in "${packages[@]}"; do
  # (dpkg -s refuses a name installed for two architectures, as libsqlite3-dev is here.)
  dpkg-query -W -f='${db:Status-Abbrev}\n' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The compiler cache holds the normal, sanitizer and fuzzing builds of a checkout or two.
if command -v ccache >/dev/null 2>&1; then
  ccache --max-size=24G >/dev/null
fi
