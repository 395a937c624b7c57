#!/usr/bin/env bash
# The programs against their yardsticks, each pair measured in the same run (medians of RUNS):
#   ptpcfg print --pdf of a 17-page printout, with and without a project, against bare_pdf
#   the window's print preview of the same pages against the same widget drawing bare lines
#   vemtro_x (offscreen) from start to the shown main window against an empty Qt main window,
#     and its peak memory
#   ptpcfg show against a bare Qt Core program
#   rackplan add-module against one SQLite transaction of as many rows
# Usage: bench/figures.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
bin="$build/bin"
for p in vemtro_x ptpcfg rackplan empty_window bare_pdf bare_core bare_sqlite bench_preview; do
  [ -x "$bin/$p" ] || { echo "missing $bin/$p: build first (cmake --build $build)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen QORB4_PROJECT="$work/P1.qorb" QORB4_REGISTRY="$work"
"$bin/rackplan" new "$QORB4_PROJECT" >/dev/null
"$bin/rackplan" add-station "$QORB4_PROJECT" S1 >/dev/null
"$bin/rackplan" add-module "$QORB4_PROJECT" S1 --model CP731 --order "9QX4 731-1L" --name "CP 731" --rack 0 --slot 5 >/dev/null
s731=$("$bin/rackplan" startup-string "$QORB4_PROJECT" "CP 731 (R0/S5)")
"$bin/ptpcfg" set "$s731" >/dev/null 2>&1   # the project now holds a stored block
# A printer with message texts whose printout fills 17 pages, kept in its data transfer file, so
# that it prints with and without a project.
"$bin/rackplan" add-module "$QORB4_PROJECT" S1 --model CP8312 --order "9QX4 831-2KK02" --name "CP 831" --rack 0 --slot 6 >/dev/null
s831=$("$bin/rackplan" startup-string "$QORB4_PROJECT" "CP 831 (R0/S6)")
"$bin/ptpcfg" protocol "$s831" DRUCKER >/dev/null 2>&1
{
  printf '1.0\r\n'
  for n in $(seq 0 499); do printf '%d:Meldung %d: Füllstand Behälter über Grenzwert, Pumpe abgeschaltet, Anlage prüfen\r\n' "$n" "$n"; done
} | iconv -f UTF-8 -t CP1252 >"$work/texts.ptp"
"$bin/ptpcfg" texts "$s831" import "$work/texts.ptp" >/dev/null 2>&1
"$bin/ptpcfg" print "$s831" >"$work/lines.txt"

# One run: wall time in microseconds and peak resident memory in KiB.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/rss")"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
pages() { grep -aoE '/Type ?/Page([^s]|$)' "$1" | wc -l; }
# pair NAME TARGET PROGRAM... -- BASELINE...: the medians of both, alternated run by run
pair() {
  local name=$1 target=$2; shift 2
  local program=() baseline=()
  while [ "$1" != "--" ]; do program+=("$1"); shift; done
  shift; baseline=("$@")
  : >"$work/a"; : >"$work/b"
  for _ in $(seq "$runs"); do
    measure "${program[@]}" >>"$work/a"
    measure "${baseline[@]}" >>"$work/b"
  done
  local a b
  a=$(cut -d' ' -f1 "$work/a" | median)
  b=$(cut -d' ' -f1 "$work/b" | median)
  awk -v n="$name" -v a="$a" -v b="$b" -v t="$target" 'BEGIN {
    printf "%-34s median %7.1f ms against %7.1f ms: %.2f x (target at most %s x)\n", n, a / 1000, b / 1000, a / b, t }'
}

echo "printout: $(wc -l <"$work/lines.txt") lines"
pair "ptpcfg print --pdf" 1.5 "$bin/ptpcfg" print "$s831" --pdf "$work/out.pdf" -- "$bin/bare_pdf" "$work/lines.txt" "$work/bare.pdf"
echo "  pages: $(pages "$work/out.pdf") (bare: $(pages "$work/bare.pdf"))"
pair "ptpcfg print --pdf, no project" 1.5 env -u QORB4_PROJECT "$bin/ptpcfg" print "$s831" --pdf "$work/out.pdf" -- \
  "$bin/bare_pdf" "$work/lines.txt" "$work/bare.pdf"
"$bin/bench_preview" "$work/lines.txt" "$runs"
pair "ptpcfg show" 1.5 "$bin/ptpcfg" show "$s731" -- "$bin/bare_core" "$work/hklm.ini"
cp "$QORB4_PROJECT" "$work/copy.qorb"
# modules into racks 1 to 7, one slot after the other (up to 224 runs)
: >"$work/a"; : >"$work/b"
for i in $(seq 0 $((runs - 1))); do
  measure "$bin/rackplan" add-module "$QORB4_PROJECT" S1 --model CP731 --order "9QX4 731-1L" --name "M$i" \
    --rack $((1 + i / 32)) --slot $((i % 32)) >>"$work/a"
  measure "$bin/bare_sqlite" "$work/copy.qorb" >>"$work/b"
done
awk -v a="$(cut -d' ' -f1 "$work/a" | median)" -v b="$(cut -d' ' -f1 "$work/b" | median)" 'BEGIN {
  printf "%-34s median %7.1f ms against %7.1f ms: %.2f x (one transaction, as the test Tools.Rackplan.EveryChangeIsOneTransaction checks)\n",
    "rackplan add-module", a / 1000, b / 1000, a / b }'

# The window's start and its peak memory.
: >"$work/empty"; : >"$work/program"; : >"$work/text"
for _ in $(seq "$runs"); do
  measure "$bin/empty_window" >>"$work/empty"
  measure "$bin/empty_window" --text >>"$work/text"
  VEMTRO_QUIT_WHEN_SHOWN=1 measure "$bin/vemtro_x" "$s731" >>"$work/program"
done
text_us=$(cut -d' ' -f1 "$work/text" | median)
empty_us=$(cut -d' ' -f1 "$work/empty" | median)
program_us=$(cut -d' ' -f1 "$work/program" | median)
empty_kib=$(cut -d' ' -f2 "$work/empty" | median)
program_kib=$(cut -d' ' -f2 "$work/program" | sort -n | tail -1)
awk -v eu="$empty_us" -v tu="$text_us" -v pu="$program_us" -v ek="$empty_kib" -v pk="$program_kib" -v n="$runs" 'BEGIN {
  printf "%-34s median %7.1f ms against %7.1f ms: %.2f x (target at most 1.3 x)\n", "vemtro_x start, offscreen", pu / 1000, eu / 1000, pu / eu
  printf "%-34s median %7.1f ms against %7.1f ms: %.2f x (the empty window with one line of text)\n", "", pu / 1000, tu / 1000, pu / tu
  printf "%-34s peak %5.1f MiB (largest of %d runs; empty window %5.1f MiB; target under 30 MiB)\n", "vemtro_x memory", pk / 1024, n, ek / 1024
}'
