#!/usr/bin/env bash
# The program through its real windows (offscreen) on a generated month, as the user meets it:
#   bench/window.sh [-n RUNS] [-s RECEIPTS] [-d DATA_DIR] [-t "CODE..."] [-p]
# -n  runs (default 3)        -s  month size in receipts (default 100000)
# -d  where the month and the program folder go (default /tmp/tremoa-bench)
# -t  codes ticked besides the month's checked additions (default "411010000 451010000
#     431030000": 98 889 patients listed of 100 000; "431030000" lists 28 964)
# -p  pinned to one core (taskset -c 0)
# Prints each run's lines, then per step the best and the median of the runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
size=100000
data=/tmp/tremoa-bench
pin=()
extra="411010000 451010000 431030000"
while getopts "n:s:d:t:p" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) size=$OPTARG ;;
    d) data=$OPTARG ;;
    t) extra=$OPTARG ;;
    p) pin=(taskset -c 0) ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
  esac
done
bench="$root/build/bench/tremoa_window_bench"
gen="$root/build/tools/gen_month/gen_month"
for b in "$bench" "$gen"; do
  [ -x "$b" ] || { echo "not built: $b" >&2; exit 1; }
done
month="$data/m$size"
[ -f "$month/RECEIPTY2.CYO" ] || "$gen" --out "$month" --receipts "$size" --codes-file >/dev/null
ticks=($(cut -d/ -f1 "$month/codes.txt") $extra)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((run = 1; run <= runs; ++run)); do
  "${pin[@]}" "$bench" --folder "$data/window" --master "$month/m.csv" \
    --claims "$month/RECEIPTY1.CYO" "$month/RECEIPTY2.CYO" --tick "${ticks[@]}" 2>/dev/null |
    tee -a "$results"
done
echo
awk '
  { n[$1]++; v[$1, n[$1]] = $2; extra[$1] = "" ; for (i = 3; i <= NF; i++) extra[$1] = extra[$1] " " $i }
  END {
    printf "%-12s %8s %8s   %s\n", "step", "best", "median", "last run"
    split("query memo_list memo_open memo_again", order, " ")
    for (k = 1; k <= 4; k++) {
      s = order[k]; m = n[s]; if (!m) continue
      for (i = 1; i <= m; i++) a[i] = v[s, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      printf "%-12s %8.3f %8.3f  %s\n", s, a[1], med, extra[s]
    }
  }' "$results"
