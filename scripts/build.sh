#!/usr/bin/env bash
# Configures and builds the project (Ninja, ccache when present).
#   scripts/build.sh             build/
#   scripts/build.sh --sanitize  build-sanitize/, with AddressSanitizer and UndefinedBehaviorSanitizer
# With CI set (CI=true), warnings are errors. A build folder configured with other settings
# is configured again.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
sanitize=OFF
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-sanitize; sanitize=ON ;;
  *) echo "usage: scripts/build.sh [--sanitize]" >&2; exit 2 ;;
esac
werror=OFF
case "${CI:-}" in
  "" | false | 0) ;;
  *) werror=ON ;;
esac

# Cache keys relative to the checkout: a clone in another folder reuses the cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# Tools built with the sanitizers also run during the build (the sample database).
[ "$sanitize" = ON ] && source scripts/sanitize-env.sh

./scripts/setup.sh

configured() {
  [ -f "$dir/build.ninja" ] &&
    grep -qx "ORVA6_WERROR:BOOL=$werror" "$dir/CMakeCache.txt" &&
    grep -qx "ORVA6_SANITIZE:BOOL=$sanitize" "$dir/CMakeCache.txt"
}
if ! configured; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVA6_WERROR="$werror" -DORVA6_SANITIZE="$sanitize" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)"
