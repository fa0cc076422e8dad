# Sourced by scripts/build.sh and ./test for the build-sanitize/ tree: how AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer report. Any finding fails the process that
# made it, and so the test (or the build step) that ran it.
_orva6_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0"
# Leaks inside system libraries (fontconfig, Qt's plugin loading) are theirs: suppressed by name.
export LSAN_OPTIONS="suppressions=$_orva6_root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _orva6_root
