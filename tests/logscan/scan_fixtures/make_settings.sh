#!/usr/bin/env bash
# Writes the 424-byte KAVIX.SYS of every scan fixture, byte by byte, from the readable
# description at the bottom of this file. The files it writes are checked in; run it again
# after changing a description:  tests/logscan/scan_fixtures/make_settings.sh
#
# Layout: "ZarPo", version 4, system name (32), flags (128 direct video + 64 English),
# costs/outbound/inbound report names (40 each), printer device (6), step price, tax percent,
# seconds to connect (two bytes each: integer part, hundredths), tariff count, then 9 tariffs
# x 7 weekdays (Monday first) of 3 hour-mask bytes and a marker (128 when any hour is set,
# else 32). Hour h (1..24) is bit 7 - (h-1) mod 8 of mask byte (h-1) div 8.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

byte() { printf "\\$(printf '%03o' "$1")"; }

# A text at its full width: the characters, then zero bytes.
text() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

# A real written as "integer.hundredths", e.g. 1.15 gives the bytes 1 and 15.
real() { byte $((10#${1%.*})); byte $((10#${1#*.})); }

# "1-7" or "1,3,10-12" as a list of numbers.
numbers() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

# settings DIR LANGUAGE STEP_PRICE TAX SECONDS TARIFF_COUNT [TARIFF:WEEKDAYS:HOURS ...]
settings() {
  local dir=$1 language=$2 step=$3 tax=$4 seconds=$5 count=$6
  shift 6
  declare -A mask=()
  local tariffEntry t days hours d h m
  for tariffEntry in "$@"; do
    IFS=: read -r t days hours <<<"$tariffEntry"
    for d in $(numbers "$days"); do
      for h in $(numbers "$hours"); do
        mask[$t,$d]=$(( ${mask[$t,$d]:-0} | 1 << (24 - h) ))
      done
    done
  done
  {
    printf 'ZarPo'
    byte 4
    text "Fixture Node" 32
    if [ "$language" = english ]; then byte 192; else byte 128; fi
    text COSTS.KVX 40
    text FILEO.KVX 40
    text FILEI.KVX 40
    text Lpt1 6
    real "$step"
    real "$tax"
    real "$seconds"
    byte "$count"
    for t in 1 2 3 4 5 6 7 8 9; do
      for d in 1 2 3 4 5 6 7; do
        m=${mask[$t,$d]:-0}
        byte $(((m >> 16) & 255)); byte $(((m >> 8) & 255)); byte $((m & 255))
        if [ "$m" -ne 0 ]; then byte 128; else byte 32; fi
      done
    done
  } >"$here/$dir/KAVIX.SYS"
  local size
  size=$(wc -c <"$here/$dir/KAVIX.SYS")
  [ "$size" -eq 424 ] || { echo "$dir/KAVIX.SYS has $size bytes" >&2; exit 1; }
}

every_hour="1:1-7:1-24"
#        fixture              language step  tax    seconds tariffs
settings summary_in_block     english  5.00  0.00   7.00  1 "$every_hour"
settings summary_after_block  spanish  5.00  0.00   7.00  1 "$every_hour"
settings no_connection        english  5.00  0.00   7.00  1 "$every_hour"
settings fails_inside_block   english  5.00  0.00   7.00  1 "$every_hour"
settings inbound_session      english  5.00  0.00   7.00  1 "$every_hour"
settings poll_after_inbound   english  5.00  0.00   7.00  1 "$every_hour"
settings tax_english          english  5.00  16.00  7.00  1 "$every_hour"
settings tax_spanish          spanish  5.00  25.00  7.00  1 "$every_hour"
settings unknown_destination  english  5.00  0.00   7.00  1 "$every_hour"
settings bytes_1992           english  5.00  0.00   7.00  1 "$every_hour"
settings one_digit_day        english  5.00  0.00   7.00  1 "$every_hour"
settings step_charges         english  5.00  0.00   7.00  1 "$every_hour"
settings incomplete_records   english  5.00  0.00   7.00  1 "$every_hour"
settings money_rounding       english  1.15  0.00   7.50  1 "$every_hour"
# Tariff 1 holds only hour index 24 (clock hour 00), tariff 2 the indexes 1 to 23.
settings midnight_hour24      english  5.00  0.00   7.00  2 "1:1-7:24" "2:1-7:1-23"
# Monday only: tariff 1 hours 8-20, tariff 2 hours 10-12, tariff 3 hour 11; tariff 4 (hour 22)
# is stored but lies beyond the tariff count of 3.
settings overlapping_tariffs  english  5.00  0.00   7.00  3 "1:1:8-20" "2:1:10-12" "3:1:11" "4:1:22"
# A tariff count of 12 is taken as 9: tariff 9 (Monday hour 10) still applies over tariff 1.
settings tariff_count_above_nine english 5.00  0.00   7.00  12 "$every_hour" "9:1:10"
# The exports' fixture (../export_fixtures): weekdays hours 10-21 under tariff 1, weekends under
# tariff 2, weekday nights under none.
settings ../export_fixtures/month_and_year_end english 0.35 16.00 7.00 2 "1:1-5:10-21" "2:6-7:1-24"
# The year fixtures of the exports use the same settings.
settings ../export_fixtures/new_year_1995 english 0.35 16.00 7.00 2 "1:1-5:10-21" "2:6-7:1-24"
settings ../export_fixtures/new_year_1999 english 0.35 16.00 7.00 2 "1:1-5:10-21" "2:6-7:1-24"
settings ../export_fixtures/costed_after_next_header english 0.35 16.00 7.00 2 "1:1-5:10-21" "2:6-7:1-24"
