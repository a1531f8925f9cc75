#!/usr/bin/env bash
# Installs every Debian 12 package the build, the demo and the tests need.
set -euo pipefail
pacotes=(
  build-essential cmake ninja-build ccache lld pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libsimpleini-dev libpugixml-dev libzint-dev libssl-dev
  fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev libpq-dev libsqlite3-dev
  unixodbc-dev tdsodbc
  postgresql sqlite3
  xvfb xauth x11vnc libxcb1-dev libxcb-xtest0-dev openbox
  qt6-translations-l10n
  poppler-utils zbar-tools
  openssl
  python3
)
faltando=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi
