#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A terminal smaller than 80 x 25 shows a notice instead of a clipped screen and ignores keys;
# once it is large enough again the screen comes back as it was. Inside tmux the notice says that
# tmux's status line takes a row.
# Usage: resize_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
tmux_start_at_menu
menu=$(tmux_screen)

notice='Please enlarge the terminal to 80 x 25'
for size in "60 20" "79 25" "80 24"; do
  # shellcheck disable=SC2086
  tmux_resize $size
  tmux_wait_for "^$notice\$"
  tmux_wait_gone 'MAIN MENU'
  tmux_keys F10  # ignored: the user cannot see what it would do
  tmux_resize 80 25
  tmux_wait_gone "$notice"
  e2e_poll 5 e2e_screen_is "$menu" || e2e_fail "the menu did not come back after $size"
done

# On a narrow terminal the notice breaks between words.
tmux_resize 20 10
tmux_wait_for '^Please enlarge the$'
tmux_wait_for '^terminal to 80 x 25$'
tmux_resize 80 25
e2e_poll 5 e2e_screen_is "$menu" || e2e_fail "the menu did not come back after 20 x 10"

# Larger than needed: the screen stands in the top left corner.
tmux_resize 100 30
e2e_poll 5 e2e_screen_is "$menu" || e2e_fail "the menu is not shown on a 100 x 30 terminal"
tmux_resize 80 25

# The keys pressed while the notice was shown did nothing: F10 now asks its question once.
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_stop

# Inside tmux the notice says why a window of 25 rows is too small: the status line takes a row.
# Outside (TMUX not set) it does not.
hint="^tmux's status line takes a row: make the window 26 rows, or set status off\$"
tmux_start_at_menu
tmux_resize 80 24
tmux_wait_for "^$notice\$"
tmux_wait_for "$hint"
tmux_stop
tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=1 -- env -u TMUX "$e2e_program"
tmux_wait_for '^ {9}WHICH ONE\?$' 10
tmux_resize 80 24
tmux_wait_for "^$notice\$"
e2e_screen_lacks "status line" || e2e_fail "the notice speaks of tmux where TMUX is not set"
echo "PASS"
