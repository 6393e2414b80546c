# Shared by the end-to-end scripts that need a long mailer log. Source it:
#   . "$(dirname "$0")/support/calls_log.sh"
# write_calls_log FILE REPEATS [WEEKDAY MONTH] writes to FILE REPEATS copies of a block of 28
# days of calls to the listed system 2:341/14, The Big BBS (ten a day, 10:00 to 19:00, each
# sending one file), under date headers "WEEKDAY DD MONTH 95" (default "Mon", "Jan"). A block is
# some 68 KB; 600 of them make a log of some 40 MB.

write_calls_log() {
  local file=$1 repeats=$2 weekday=${3:-Mon} month=${4:-Jan}
  awk -v weekday="$weekday" -v month="$month" 'BEGIN {
    for (day = 1; day <= 28; day++) {
      printf "----------  %s %02d %s 95, FrontDoor 2.12\r\n", weekday, day, month
      for (h = 10; h < 20; h++) {
        printf "+ %02d:00:05  Calling 2:341/14, The Big BBS\r\n", h
        printf "  %02d:00:31  Connect 14400/ARQ/V32b\r\n", h
        printf "+ %02d:00:34  2:341/14, The Big BBS\r\n", h
        printf "* %02d:00:41  Sent C:\\FD\\OUT\\00010002.MO0; 12345b, 1234 CPS\r\n", h
        printf "$ %02d:01:20  Summary To 2:341/14, 01:15, 2 files\r\n", h
        printf "  %02d:01:21  Hangup\r\n", h
      }
    }
  }' > "$file.block"
  local i
  for ((i = 0; i < repeats; i++)); do cat "$file.block"; done > "$file"
  rm -f "$file.block"
}
