#!/usr/bin/env bash
# The terminal under abuse. Standard input or output that is no terminal (a pipe full of keys, a
# file) ends VESPRANO and KALIDOR's screen program at once with one line on standard error and
# status 1, having drawn nothing and read no key. A terminal that goes away under the program
# (its window closed) ends it, whether or not the hang-up reaches it as a signal.
# Usage: abuse_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
kalidor=$(dirname "$e2e_program")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $e2e_program"
keys=$(e2e_temp_dir)/keys
printf '\033[21~y\r' >"$keys"  # F10, y, Enter: what would end the program from its menu

# Each case: the program, how its standard input and output are set up, the line on standard
# error. With its output piped into cat, whatever the program sends shows on the screen; with its
# input a pipe, what it leaves unread reaches wc.
while IFS='|' read -r program start message; do
  case "$program" in
    vesprano) command=("$e2e_program") ;;
    kalidor) command=("$kalidor") ;;
  esac
  # shellcheck disable=SC2016
  case "$start" in
    input-from-pipe) wrapper='set -o pipefail; cat "$1" | { "$0"; s=$?; wc -c >"$1.left"; exit $s; }' ;;
    input-from-file) wrapper='"$0" <"$1"' ;;
    output-to-pipe) wrapper='set -o pipefail; "$0" | cat' ;;
    both-redirected) wrapper='set -o pipefail; "$0" <"$1" | cat' ;;
  esac
  rm -f "$keys.left"
  tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" -- \
    bash -c "$wrapper" "${command[@]}" "$keys"
  tmux_expect_screen 10 <<'SCREEN'
1|1|EXITED 1
2|1|MODES icrnl opost isig icanon echo
SCREEN
  [ "$(cat "$e2e_stderr")" = "$message" ] ||
    e2e_fail "$program, $start: standard error: $(cat "$e2e_stderr")"
  if [ -e "$keys.left" ]; then
    [ "$(tr -d ' ' <"$keys.left")" = "$(wc -c <"$keys")" ] ||
      e2e_fail "$program, $start: keys were read from the pipe"
  fi
  tmux_expect_terminal_given_back
  tmux_stop
done <<'CASES'
vesprano|input-from-pipe|vesprano: standard input is not a terminal
vesprano|input-from-file|vesprano: standard input is not a terminal
vesprano|output-to-pipe|vesprano: standard output is not a terminal
vesprano|both-redirected|vesprano: standard input is not a terminal
kalidor|input-from-pipe|kalidor: standard input is not a terminal
kalidor|output-to-pipe|kalidor: standard output is not a terminal
CASES

# The window closed under the menu: the program ends at once (it does not wait for keys that can
# no longer come, nor spin on a terminal that gives none). Started in a session of its own, it
# gets no hang-up signal and must notice the end of its input instead.
pid_file=$(e2e_temp_dir)/pid
for start in plain own-session; do
  case "$start" in
    plain) command=("$e2e_program") ;;
    own-session) command=(setsid "$e2e_program") ;;  # not a group leader: setsid does not fork
  esac
  rm -f "$pid_file"
  # shellcheck disable=SC2016
  tmux_start DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" HANDOFF_DATABASE_NAME=TEST \
    HANDOFF_OPERATION_MODE=1 -- bash -c 'echo $$ >"$0"; exec "$@"' "$pid_file" "${command[@]}"
  tmux_wait_for '^ {9}WHICH ONE\?$' 10
  pid=$(cat "$pid_file")
  [ "$(cat "/proc/$pid/comm")" = "$(basename "$e2e_program")" ] || e2e_fail "$start: no program"
  e2e_tmux kill-server
  e2e_poll 5 e2e_process_gone "$pid" || e2e_fail "$start: the program outlived its terminal"
done
echo "PASS"
