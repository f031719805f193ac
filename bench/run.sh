#!/usr/bin/env bash
# Measures reading, completing and restoring a generated month against iconv decoding the same
# files, run side by side:
#   bench/run.sh [-n RUNS] [-s RECEIPTS]... [-d DATA_DIR] [-q] [-p] [BENCH...]
# -n  runs of each binary (default 5)
# -s  month sizes in receipts (default 10000 and 100000); each month is generated once
# -d  where the months and the program folders go (default /tmp/tremoa-bench)
# -q  also import the master and run the extract and summary queries with the month's checked
#     additions and 411010000 451010000 431030000 ticked, and the required-comments query; the
#     month's comment files are imported before every reading
# -p  pin the benchmark and iconv alike to one core (taskset -c 0)
# BENCH  benchmark binaries, run in turn within every round (default build/bench/tremoa_bench)
# Ratios: (read + complete) / iconv over the claims files, restore / iconv over RECEIPTY.dat,
# each against the iconv run just beside it; with -q, each query / the completion of its round.
# A benchmark binary that takes no --comments (an older build) is run without them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
sizes=()
data=/tmp/tremoa-bench
queries=0
pin=()
while getopts "n:s:d:qp" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) sizes+=("$OPTARG") ;;
    d) data=$OPTARG ;;
    q) queries=1 ;;
    p) pin=(taskset -c 0) ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=("$root/build/bench/tremoa_bench")
gen="$root/build/tools/gen_month/gen_month"
for b in "${benches[@]}" "$gen"; do
  [ -x "$b" ] || { echo "not built: $b" >&2; exit 1; }
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
seconds() { # seconds a command takes (wall clock, milliseconds), its output thrown away
  local TIMEFORMAT=%3R
  { time ${pin[@]+"${pin[@]}"} "$@" >/dev/null 2>&1; } 2>&1
}
for size in "${sizes[@]}"; do
  month="$data/m$size"
  if [ ! -f "$month/RECEIPTY2.CYO" ]; then
    "$gen" --out "$month" --receipts "$size" --codes-file >/dev/null
  fi
  claims=("$month/RECEIPTY1.CYO" "$month/RECEIPTY2.CYO")
  comments=()
  [ -f "$month/ck_sample.csv" ] && comments=(--comments "$month/c_sample.csv" "$month/ck_sample.csv")
  ticks=($(cut -d/ -f1 "$month/codes.txt") 411010000 451010000 431030000)
  for ((run = 1; run <= runs; ++run)); do
    for ((b = 0; b < ${#benches[@]}; ++b)); do
      folder="$data/f$size-$b"
      rm -rf "$folder"
      bench_comments=()
      usage=$("${benches[$b]}" --help 2>&1 || true)
      if [[ $usage == *--comments* ]]; then
        bench_comments=(${comments[@]+"${comments[@]}"})
      fi
      out=$(${pin[@]+"${pin[@]}"} "${benches[$b]}" --folder "$folder" ${bench_comments[@]+"${bench_comments[@]}"} \
            --claims "${claims[@]}" 2>/dev/null | sed 's/^comments /import_comments /')
      ic=$(seconds iconv -f CP932 -t UTF-8 "${claims[@]}")
      ir=$(seconds iconv -f CP932 -t UTF-8 "$folder/作業用/RECEIPTY.dat")
      line="$size $b run $run $(echo "$out" | tr '\n' ' ')iconv_claims $ic iconv_dat $ir"
      if [ "$queries" = 1 ]; then
        rm -rf "$folder"
        queries_of_bench=(extract summary)
        [ ${#bench_comments[@]} -gt 0 ] && queries_of_bench+=(comments)
        for q in "${queries_of_bench[@]}"; do
          extra=(--tick "${ticks[@]}" --query "$q")
          if [ "$q" = extract ]; then
            extra=(--master "$month/m.csv" ${bench_comments[@]+"${bench_comments[@]}"}
                   --claims "${claims[@]}" "${extra[@]}")
          fi
          qout=$(${pin[@]+"${pin[@]}"} "${benches[$b]}" --folder "$folder" "${extra[@]}" 2>/dev/null |
                 grep -E '^(import|query|restore) ')
          line+=" $(echo "$qout" | grep -v '^comments ' |
                    sed "s/^query/$q/; s/^restore/restore_$q/; s/^import/import/" |
                    tr '\n' ' ')"
        done
      fi
      echo "$line"
      echo "$line" >>"$results"
    done
  done
done

echo
awk -v nb=${#benches[@]} '
  function median(list, n,   a, i, j, t) {
    for (i = 1; i <= n; ++i) a[i] = list[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    key = $1 " " $2
    if (!(key in count)) order[++keys] = key
    n = ++count[key]
    for (i = 5; i < NF; i += 2) { v[key, $i, n] = $(i + 1); if (!((key, $i) in seen)) { seen[key, $i] = 1; names[key] = names[key] " " $i } }
    v[key, "read+complete", n] = $0 ~ / read / ? v[key, "read", n] + v[key, "complete", n] : ""
    v[key, "ratio_read+complete", n] = v[key, "read+complete", n] / v[key, "iconv_claims", n]
    v[key, "ratio_restore", n] = v[key, "restore", n] / v[key, "iconv_dat", n]
    if ((key, "extract") in seen) {
      v[key, "ratio_extract", n] = v[key, "extract", n] / v[key, "complete", n]
      v[key, "ratio_summary", n] = v[key, "summary", n] / v[key, "complete", n]
    }
    if ((key, "comments") in seen)
      v[key, "ratio_comments", n] = v[key, "comments", n] / v[key, "complete", n]
  }
  END {
    printf "%-8s %-5s %-22s %8s %8s\n", "receipts", "bench", "figure", "best", "median"
    for (k = 1; k <= keys; ++k) {
      key = order[k]; split(key, kb, " ")
      extra = ((key, "extract") in seen) ? " ratio_extract ratio_summary" : ""
      if ((key, "comments") in seen) extra = extra " ratio_comments"
      m = split(names[key] " read+complete ratio_read+complete ratio_restore" extra, list, " ")
      for (i = 1; i <= m; ++i) {
        name = list[i]; best = ""
        for (j = 1; j <= count[key]; ++j) {
          x = v[key, name, j]; xs[j] = x
          if (best == "" || x < best) best = x
        }
        printf "%-8s %-5s %-22s %8.3f %8.3f\n", kb[1], kb[2], name, best, median(xs, count[key])
        med[key, name] = median(xs, count[key]); low[key, name] = best
      }
    }
    for (k = 1; k <= keys; ++k) {
      split(order[k], kb, " ")
      for (l = 1; l <= keys; ++l) {
        split(order[l], lb, " ")
        if (lb[2] != kb[2] || lb[1] <= kb[1]) continue
        printf "growth %s -> %s, bench %s: read+complete x%.1f (best), restore x%.1f (best)\n",
          kb[1], lb[1], kb[2], low[order[l], "read+complete"] / low[order[k], "read+complete"],
          low[order[l], "restore"] / low[order[k], "restore"]
      }
    }
  }' "$results"
