#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Bursts of resizes with no pause between them, between 80 x 25 and 20 x 5: whatever the last
# one left, the program shows it at once (no resize waits for the next key), and keys still work
# afterwards.
# Usage: resize_burst_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
tmux_start_at_menu
menu=$(tmux_screen)
# The notice on 20 x 5, with what it says inside tmux: its status line takes a row.
small=$'Please enlarge the\nterminal to 80 x 25\ntmux\'s status line\ntakes a row: make\nthe window 26 rows,'

# The size of resize number i (from 0): 20 x 5 first, then 80 x 25, and so on.
burst_size() { if (($1 % 2 == 0)); then echo "20 5"; else echo "80 25"; fi; }

# COUNT resizes, each by a tmux command of its own, as fast as they can be sent.
burst_separate() {
  local i
  for ((i = 0; i < $1; i++)); do
    # shellcheck disable=SC2046
    tmux_resize $(burst_size "$i")
  done
}

# COUNT resizes in one tmux command line: the server makes them one right after the other.
burst_chained() {
  local i size args=()
  for ((i = 0; i < $1; i++)); do
    read -r -a size <<< "$(burst_size "$i")"
    ((i == 0)) || args+=(';')
    args+=(resize-window -t "$e2e_target" -x "${size[0]}" -y "${size[1]}")
  done
  e2e_tmux "${args[@]}"
}

# burst | resizes | the screen after the last one
while read -r burst count ends; do
  "burst_$burst" "$count"
  case "$ends" in
    menu) expected=$menu ;;
    notice) expected=$small ;;
  esac
  e2e_poll 5 e2e_screen_is "$expected" ||
    e2e_fail "after $count resizes ($burst) the screen is not the $ends"
done <<'CASES'
separate 50 menu
separate 49 notice
chained  50 menu
chained  49 notice
separate 2  menu
separate 1  notice
CASES

# Still at 20 x 5: a key is ignored; once large enough, the menu takes keys as before.
tmux_keys F10
tmux_resize 80 25
e2e_poll 5 e2e_screen_is "$menu" || e2e_fail "the menu did not come back"
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_expect_terminal_given_back
tmux_wait_for '^EXITED 0$'
echo "PASS"
