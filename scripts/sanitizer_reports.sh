#!/usr/bin/env bash
# After a sanitized run: every process of it (test programs, the programs they start, the
# stand-ins, the game process and its helpers) wrote its sanitizer reports into one folder, one
# file per process, whatever became of its standard error. Prints each report and fails when
# there is any, so that a fault in a child whose parent only saw it end still fails the run.
#
#   scripts/sanitizer_reports.sh <reports folder>
set -uo pipefail
folder="$1"
shopt -s nullglob
reports=("$folder"/report.*)
if [ "${#reports[@]}" -eq 0 ]; then
  echo "sanitize: no sanitizer reports"
  exit 0
fi
for report in "${reports[@]}"; do
  echo "==== $report" >&2
  cat "$report" >&2
done
echo "${#reports[@]} processes reported faults (above; kept in $folder)" >&2
exit 1
