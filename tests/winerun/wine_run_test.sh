#!/usr/bin/env bash
# cmake/wine-run.in, the runner of the Windows build's test programs, with a
# stand-in for Wine: the stand-in runs the given native program (a
# GoogleTest program or a shell command) and may then die as Wine 8.0 now
# and then dies in its own exit path, of SIGSEGV (status 139).  Each case
# says what the runner must end with, and the runner must start the program
# once, never again.
#
#     wine_run_test.sh TEMPLATE PYTHON GTEST_PROGRAM
set -uo pipefail
template=$1 python=$2 gtest=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tumbalo-wine-run-test-XXXXXX")
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The runner wants the prefix's wineserver up: a process of that name.
(exec -a wineserver sleep 600) &
server=$!
echo "$server" >"$work/prefix.server"

cat >"$work/wine" <<'STANDIN'
#!/bin/sh
# The stand-in: counts its runs, runs the program, then ends with the
# program's status or, when told, with Wine's SIGSEGV.
echo run >>"$WINE_RUN_TEST_RUNS"
"$@"
status=$?
[ -n "${WINE_RUN_TEST_DIE:-}" ] && exit 139
exit $status
STANDIN
chmod +x "$work/wine"
sed -e "s|@TUMBALO_WINEPREFIX@|$work/prefix|g" -e "s|@TUMBALO_WINE@|$work/wine|g" \
    -e "s|@TUMBALO_PYTHON@|$python|g" "$template" >"$work/run"
chmod +x "$work/run"

# A report as GoogleTest writes it, of one test that failed.
cat >"$work/failed.json" <<'REPORT'
{
  "tests": 1, "failures": 1, "disabled": 0, "errors": 0, "name": "AllTests",
  "testsuites": [{"name": "S", "tests": 1, "failures": 1, "disabled": 0, "errors": 0,
    "testsuite": [{"name": "T", "status": "RUN", "result": "COMPLETED", "classname": "S",
      "failures": [{"failure": "x.cpp:1\nExpected equality", "type": ""}]}]}]
}
REPORT
# A program that writes that report where GoogleTest would, and exits 0.
write_failed="cp $work/failed.json \"\${GTEST_OUTPUT#json:}\""

failures=0
# expect STATUS DIES WHAT COMMAND...: the runner ends with STATUS when the
# stand-in runs COMMAND and then dies (DIES=1) or passes its status on (0).
expect() {
    local want=$1 dies=$2 what=$3
    shift 3
    rm -f "$work/runs"
    local die=
    [ "$dies" = 1 ] && die=1
    WINE_RUN_TEST_RUNS="$work/runs" WINE_RUN_TEST_DIE=$die "$work/run" "$@" \
        >"$work/out" 2>"$work/err"
    local got=$? runs
    runs=$(wc -l <"$work/runs" 2>/dev/null || echo 0)
    if [ "$got" -ne "$want" ] || [ "$runs" -ne 1 ]; then
        echo "FAILED: $what: ended with $got (wanted $want), the program ran $runs times" >&2
        sed 's/^/    /' "$work/err" >&2
        failures=$((failures + 1))
    fi
}

pass='Rect.*'
expect 0 0 "a passing test program" "$gtest" --gtest_filter="$pass"
expect 0 1 "Wine dies after every test passed" "$gtest" --gtest_filter="$pass"
expect 0 1 "Wine dies after the tests were listed" "$gtest" --gtest_list_tests
expect 1 0 "a failing program" sh -c 'exit 1'
expect 139 1 "Wine dies and the program wrote no report" sh -c 'exit 0'
expect 139 1 "Wine dies after no test ran" "$gtest" --gtest_filter=NoSuchSuite.NoSuchTest
expect 139 1 "Wine dies after a test failed" sh -c "$write_failed"
expect 139 1 "Wine dies after the program crashed before its report" sh -c 'kill -SEGV $$'

[ "$failures" -eq 0 ] || exit 1
echo "wine-run: every case passed"
