#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hand-overs from VESPRANO's menu in a real terminal: without a TORVALK program file Alt-F3 and
# Alt-F5 end in the standard report for error 53, which stays on the screen; with a stand-in TORVALK beside the program, Alt-F5 and Alt-F3
# start it with the bare database name and the mode in the shared variables.
# Usage: handover_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
programs=$(e2e_temp_dir)/programs
mkdir -p "$programs"
cp "$e2e_program" "$programs/vesprano"
e2e_program="$programs/vesprano"
start_at_menu() { tmux_start_at_menu HANDOFF_DATABASE_NAME=B:TEST; }

# No TORVALK yet: the standard report for a missing program file, on the screen before the
# program ends and on standard error after it.
for key in M-F3 M-F5; do
  start_at_menu
  tmux_keys "$key"
  tmux_wait_for '^EXITED 1$' 10
  tmux_wait_for '^File not found in line [0-9]+$'
  grep -qx 'File not found in line [0-9]*' "$e2e_stderr" || e2e_fail "standard error: $(cat "$e2e_stderr")"
  tmux_stop
done

# A stand-in TORVALK that shows what it was handed.
cat > "$programs/torvalk" <<'STANDIN'
#!/bin/sh
echo "TORVALK NAME=[$HANDOFF_DATABASE_NAME] MODE=[$HANDOFF_OPERATION_MODE]"
STANDIN
chmod +x "$programs/torvalk"
for case in "M-F5 1" "M-F3 2"; do
  set -- $case
  start_at_menu
  tmux_keys "$1"
  tmux_wait_for "^TORVALK NAME=\[TEST\] MODE=\[$2\]$" 10
  tmux_wait_for '^EXITED 0$'
  tmux_stop
done

# Esc followed by F3 is Alt-F3, for terminals whose Alt-F keys are taken.
start_at_menu
tmux_bytes 1b 1b 4f 52
tmux_wait_for '^TORVALK NAME=\[TEST\] MODE=\[2\]$' 10
tmux_stop

# The started program gets the signal mask VESPRANO was started with: SIGWINCH, which VESPRANO
# keeps blocked while it runs, is not blocked in it (a full-screen program would never see a
# resize). The stand-in reports the blocked signals of its own process, as exec handed them on.
cat > "$programs/torvalk" <<'STANDIN'
#!/bin/sh
while read -r field value; do
  case "$field" in SigBlk:) echo "TORVALK BLOCKED=[$value]" ;; esac
done < /proc/self/status
STANDIN
start_at_menu
tmux_resize 60 20  # VESPRANO has seen resizes before it hands over
tmux_wait_for '^Please enlarge the terminal to 80 x 25$'
tmux_resize 80 25
tmux_wait_for '^ {9}WHICH ONE\?$'
tmux_keys M-F5
tmux_wait_for '^TORVALK BLOCKED=\[[0-9a-f]{16}\]$' 10
blocked=$(tmux_screen | sed -n 's/^TORVALK BLOCKED=\[\(.*\)\]$/\1/p')
sigwinch=28
(((0x$blocked >> (sigwinch - 1)) & 1)) && e2e_fail "SIGWINCH is blocked in the started program: $blocked"
tmux_wait_for '^EXITED 0$'
echo "PASS"
