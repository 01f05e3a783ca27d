#!/usr/bin/env bash
# install.sh BUILD_DIR PREFIX: installs the build, as a user of the package
# would, for the package tests.
set -euo pipefail
rm -rf "$2"
cmake --install "$1" --prefix "$2" >/dev/null
