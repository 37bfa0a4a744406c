# Runs a program with the main thread's stack limited to $1 KiB: small_stack.sh KIB PROGRAM [ARGS...]
set -euo pipefail
ulimit -s "$1"
shift
exec "$@"
