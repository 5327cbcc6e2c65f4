#!/usr/bin/env bash
# Runs every example of README.md as written: the fenced ```sh blocks, in
# order, in one shell started at the top of the checkout, standard input
# from /dev/null. A block must end with status 0, or with the status its
# fence names (```sh status=1). Needs the programs in build/bin
# (scripts/build.sh or the test command). Output: build/readme-check.log.
set -uo pipefail
cd "$(dirname "$0")/.."
top=$PWD
log=$top/build/readme-check.log
script=$(mktemp)
# The examples' scratch directories (mktemp -d) go in a directory of this
# run's own, and the files they leave at the programs' fixed /tmp names are
# removed at the end: the check leaves nothing behind in /tmp.
. scripts/tmp-names.sh
qln_note_tmp_names
scratch=$(mktemp -d)
trap 'rm -f "$script"; rm -rf "$scratch"; qln_remove_new_tmp_names' EXIT

awk -v top="$top" '
  BEGIN {
    print "cd \"" top "\" || exit 1"
    n = 0
  }
  /^```sh/ {
    inblock = 1; n++; want = 0
    if (match($0, /status=[0-9]+/)) want = substr($0, RSTART + 7, RLENGTH - 7)
    # A block that must end with 0 stops at its first failing line.
    if (want == 0) {
      print "set -e"
      print "trap '\''echo \"README example " n " failed at: $BASH_COMMAND\" >&3'\'' ERR"
    }
    next
  }
  /^```/ && inblock {
    inblock = 0
    print "st=$?; set +e; trap - ERR"
    printf "if [ \"$st\" != %d ]; then echo \"README example %d ended with status $st, not %d\" >&3; exit 1; fi\n", want, n, want
    printf "echo \"README example %d: status %d\" >&3\n", n, want
    next
  }
  inblock { print }
  END { print "exit 0" }
' README.md >"$script"

if TMPDIR=$scratch bash "$script" </dev/null 3>&2 >"$log" 2>&1; then
  echo "every README example ran as written (output in $log)"
else
  tail -n 20 "$log"
  echo "a README example failed (output in $log)"
  exit 1
fi
