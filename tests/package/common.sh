# Sourced by the package tests: skips (exit 77) unless every tool named in
# `needs` is installed, and gives the test a fresh work folder with a system
# folder of its own for the engine the control deploys.
needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

fresh_work_dir() {
    rm -rf "$1"
    mkdir -p "$1/system"
    chmod 755 "$1/system"
    export TUNEBRIX_SYSTEM_DIR="$1/system"
}
