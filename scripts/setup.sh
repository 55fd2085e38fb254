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
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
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
