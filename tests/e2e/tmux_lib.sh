# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Drives a full-screen program in a detached tmux session for the end-to-end tests. Source it from
# a test script; every test gets its own tmux server (a socket name of its own), so tests run in
# parallel, and the server is killed when the script exits.
#
#   tmux_start [VAR=value ...] -- command [args ...]   start the 80 x 25 session
#   tmux_start_watched [VAR=value ...] -- command [args ...]
#                                  the same under a shell that reports how the command ended
#   e2e_use_program PROGRAM        the program under test and drives A and B for it
#   tmux_start_at_menu [VAR=value ...]  start it handed the database TEST; wait for the menu
#   tmux_expect_terminal_given_back  after tmux_start_watched: a shell can use the terminal
#   tmux_keys F10 y Enter         press keys by name (checked: unknown names fail the test)
#   tmux_text 'MAIL'              type literal text (one write)
#   tmux_bytes 1b 5b 48           send exact bytes
#   tmux_wait_for REGEX [secs]    wait until the screen matches (grep -E), else fail
#   tmux_wait_gone REGEX [secs]   wait until the screen no longer matches, else fail
#   tmux_wait_output REGEX [secs] like tmux_wait_for, over the scrolled-off lines too
#   tmux_expect_screen [secs] <<< "row|column|text" lines: wait for exactly this screen
#   tmux_expect_cursor ROW COLUMN  the cursor position, counted from 1
#   tmux_wait_exit [secs]          wait for the command to end; prints its exit status
#                                  (128 + N when signal N killed it)
#   tmux_command_pid               the command's process id
#   tmux_watched_pid               the same after tmux_start_watched
#   tmux_resize WIDTH HEIGHT       resize the window
#   tmux_stop                      end the session and its server, before the next tmux_start
#   tmux_screen                    the screen, one line per row (trailing blanks removed)
#   tmux_format '#{...}'           a tmux format of the pane
# Failures print what was expected and the screen, and exit with status 1.

set -euo pipefail

e2e_socket_base="e2e-$$-${RANDOM}"
e2e_socket="$e2e_socket_base-0"
e2e_sockets=("$e2e_socket")
e2e_target="e2e"
e2e_tmp=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
e2e_escape_pause=0.2  # well past the program's wait for the rest of an escape sequence

cat > "$e2e_tmp/tmux.conf" <<'CONF'
set -g status off
set -g remain-on-exit on
set -g default-terminal "screen"
set -g history-limit 100
CONF

e2e_tmux() { tmux -L "$e2e_socket" -f "$e2e_tmp/tmux.conf" "$@"; }

# The processes of the pane may still write a file (the exit status) while they go: remove the
# folder again a moment later if they did.
e2e_cleanup() {
  local socket
  for socket in "${e2e_sockets[@]}"; do
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  done
  cd /
  rm -rf "$e2e_tmp" 2>/dev/null || { sleep 0.5 && rm -rf "$e2e_tmp"; }
}
trap e2e_cleanup EXIT
trap "exit 143" TERM
trap "exit 130" INT
trap "exit 129" HUP

e2e_fail() {
  echo "FAIL: $*" >&2
  if e2e_tmux has-session -t "$e2e_target" 2>/dev/null; then
    echo "--- screen ---" >&2
    tmux_screen | cat -n >&2
    echo "--------------" >&2
  fi
  exit 1
}

# A temporary folder of the test's own, removed at the end.
e2e_temp_dir() { echo "$e2e_tmp"; }

# The command runs under a small bash that writes its exit status to a file and then keeps the
# pane open, so the screen stays as the command left it. (tmux's own #{pane_dead_status} is not
# reliable: the tmux server can miss the child's SIGCHLD and leave the status unset.)
tmux_start() {
  local env_args=(-e "E2E_STATUS_FILE=$e2e_tmp/exit_status")
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    env_args+=(-e "$1")
    shift
  done
  [ "${1:-}" = "--" ] || e2e_fail "tmux_start: no -- before the command"
  shift
  rm -f "$e2e_tmp/exit_status"
  # Every session gets a server of its own, on a socket no earlier server used. A server that dies
  # while it starts (seen on a heavily loaded machine as "server exited unexpectedly", before the
  # command could run) is given up and the start tried again on a new socket.
  local attempt
  for attempt in 1 2 3; do
    e2e_socket="$e2e_socket_base-${#e2e_sockets[@]}"
    e2e_sockets+=("$e2e_socket")
    # shellcheck disable=SC2016
    if e2e_tmux new-session -d -s "$e2e_target" -x 80 -y 25 "${env_args[@]}" \
      bash -c '"$@"; echo "$?" > "$E2E_STATUS_FILE.new"; mv "$E2E_STATUS_FILE.new" "$E2E_STATUS_FILE"
        exec sleep 3600' e2e-command "$@"; then
      return 0
    fi
    echo "tmux_start: the tmux server did not start (attempt $attempt)" >&2
    e2e_tmux kill-server >/dev/null 2>&1 || true
  done
  e2e_fail "tmux_start: no tmux server would start"
}

# Like tmux_start, under a shell that, once the command has ended, shows "EXITED status" and
# "MODES ..." (which of the terminal modes a shell relies on are set). The command's standard
# error goes to the file $e2e_stderr; it leaves no core file.
e2e_stderr="$e2e_tmp/stderr"
tmux_start_watched() {
  local env_args=(E2E_STDERR="$e2e_stderr")
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    env_args+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] || e2e_fail "tmux_start_watched: no -- before the command"
  shift
  # shellcheck disable=SC2016
  tmux_start "${env_args[@]}" -- bash -c 'ulimit -c 0; "$@" 2>"$E2E_STDERR"; echo "EXITED $?"
    echo "MODES $(stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|icrnl|opost)" | tr "\n" " ")"' \
    e2e-watched "$@"
}

# After tmux_start_watched: the command has ended and left the terminal in the modes a shell
# needs, with the cursor shown and the keypad out of transmit mode.
tmux_expect_terminal_given_back() {
  tmux_wait_for '^EXITED [0-9]+$' 10
  tmux_wait_for '^MODES icrnl opost isig icanon echo$'
  [ "$(tmux_format '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is left hidden"
  [ "$(tmux_format '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] ||
    e2e_fail "the keypad is left in transmit mode"
}

# The program under test: e2e_program is PROGRAM with its full path, e2e_drives a folder that
# holds drive A (empty) and drive B with the database TEST (drives_lib.sh). The test goes on in
# that folder.
e2e_use_program() {
  e2e_program=$(realpath "$1")
  e2e_drives="$e2e_tmp/drives"
  # shellcheck source=drives_lib.sh
  source "$(dirname "${BASH_SOURCE[0]}")/drives_lib.sh"
  make_test_drives "$e2e_drives"
  cd "$e2e_drives"
}

# Starts e2e_program (under tmux_start_watched) on those drives, handed the database TEST to
# open at once; VAR=value pairs are added or take the place of these. Waits for the main menu.
tmux_start_at_menu() {
  tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" HANDOFF_DATABASE_NAME=TEST \
    HANDOFF_OPERATION_MODE=1 "$@" -- "$e2e_program"
  tmux_wait_for '^ {9}WHICH ONE\?$' 10
}

# The process id of the command (the child of the pane's bash).
tmux_command_pid() { pgrep -P "$(tmux_format '#{pane_pid}')" | head -n 1; }

# After tmux_start_watched: the process id of the command inside the watching shell.
tmux_watched_pid() { pgrep -P "$(tmux_command_pid)" | head -n 1; }

# The key names a test may use. tmux types any other word as literal text without complaint, so
# a misspelt key would pass unnoticed.
e2e_key_allowed() {
  case "$1" in
    F[1-9] | F1[0-2]) return 0 ;;
    [MSC]-F[1-9] | [MSC]-F1[0-2]) return 0 ;;
    Enter | Tab | BTab | BSpace | Space | Escape) return 0 ;;
    Up | Down | Left | Right | Home | End | IC | DC | PPage | NPage) return 0 ;;
    [MSC]-Up | [MSC]-Down | [MSC]-Left | [MSC]-Right | [MSC]-Home | [MSC]-End) return 0 ;;
    C-[a-z]) return 0 ;;
    [[:print:]]) [ "${#1}" -eq 1 ] && return 0 ;;  # one ordinary character
  esac
  return 1
}

# Each key is its own write, as a person types. Escape is sent alone and followed by a pause, so
# the program does not take it for the start of the next key's sequence.
tmux_keys() {
  local key
  for key in "$@"; do
    e2e_key_allowed "$key" || e2e_fail "tmux_keys: '$key' is not a known key name"
  done
  for key in "$@"; do
    if [ ${#key} -eq 1 ]; then
      tmux_text "$key"
    else
      e2e_tmux send-keys -t "$e2e_target" "$key"
    fi
    [ "$key" = "Escape" ] && sleep "$e2e_escape_pause"
  done
  return 0
}

# Sent as bytes: tmux would take a text ending in ";" for a command separator.
tmux_text() {
  local hex
  read -r -a hex < <(printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' '  ') || true
  [ ${#hex[@]} -eq 0 ] || tmux_bytes "${hex[@]}"
}

tmux_bytes() { e2e_tmux send-keys -t "$e2e_target" -H "$@"; }

tmux_screen() { e2e_tmux capture-pane -p -t "$e2e_target" | sed 's/ *$//'; }

# The scrolled-off lines and the screen.
e2e_output() { e2e_tmux capture-pane -p -S - -t "$e2e_target" | sed 's/ *$//'; }

tmux_format() { e2e_tmux display-message -p -t "$e2e_target" "$1"; }

# Gone, or a zombie that nothing has reaped yet: either way it has let go of everything.
e2e_process_gone() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$(echo "${stat##*)}" | cut -d' ' -f2)" = Z ]
}

# The server ends a moment after kill-server returns; a session started meanwhile would reach
# the dying server.
tmux_stop() {
  local server
  server=$(e2e_tmux display-message -p '#{pid}' 2>/dev/null) || return 0
  e2e_tmux kill-server >/dev/null 2>&1 || true
  e2e_poll 5 e2e_process_gone "$server" || e2e_fail "the tmux server did not end"
}

tmux_resize() { e2e_tmux resize-window -t "$e2e_target" -x "$1" -y "$2"; }

# Polls `condition` (a command) every 50 ms until it succeeds or `seconds` have passed.
e2e_poll() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

e2e_screen_matches() { tmux_screen | grep -Eq -- "$1"; }
e2e_screen_lacks() { ! e2e_screen_matches "$1"; }
e2e_output_matches() { e2e_output | grep -Eq -- "$1"; }

tmux_wait_for() {
  e2e_poll "${2:-5}" e2e_screen_matches "$1" || e2e_fail "the screen never showed /$1/"
}

tmux_wait_output() {
  e2e_poll "${2:-5}" e2e_output_matches "$1" || e2e_fail "the output never showed /$1/"
}

tmux_wait_gone() {
  e2e_poll "${2:-5}" e2e_screen_lacks "$1" || e2e_fail "the screen kept showing /$1/"
}

# The 25 rows described by "row|column|text" lines, all other cells blank, trailing blanks removed.
e2e_build_screen() {
  local rows=() row column text line i
  for ((i = 1; i <= 25; i++)); do rows[i]=$(printf '%80s' ''); done
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    row=${line%%|*}
    line=${line#*|}
    column=${line%%|*}
    text=${line#*|}
    line=${rows[row]}
    rows[row]="${line:0:column-1}${text}${line:column-1+${#text}}"
  done
  for ((i = 1; i <= 25; i++)); do printf '%s\n' "${rows[i]}"; done | sed 's/ *$//'
}

e2e_screen_is() { [ "$(tmux_screen)" = "$1" ]; }

# Waits until the whole screen is exactly the one described on standard input.
tmux_expect_screen() {
  local expected actual
  expected=$(e2e_build_screen)
  if ! e2e_poll "${1:-5}" e2e_screen_is "$expected"; then
    actual=$(tmux_screen)
    echo "FAIL: the screen is not as expected (< expected, > actual):" >&2
    diff <(printf '%s\n' "$expected" | cat -n) <(printf '%s\n' "$actual" | cat -n) >&2 || true
    exit 1
  fi
}

tmux_expect_cursor() {
  local position
  position=$(tmux_format '#{cursor_y} #{cursor_x}')
  local row=$((${position% *} + 1)) column=$((${position#* } + 1))
  [ "$row $column" = "$1 $2" ] || e2e_fail "cursor at row $row, column $column, not $1, $2"
}

e2e_command_ended() { [ -s "$e2e_tmp/exit_status" ]; }

tmux_wait_exit() {
  e2e_poll "${1:-5}" e2e_command_ended || e2e_fail "the command did not end"
  cat "$e2e_tmp/exit_status"
}

# Starts VESPRANO (the program at $1) handed the database $2 of $DRIVE_B, purges it from the
# main menu into $3 on $DRIVE_A, and ends VESPRANO; fails unless VESPRANO ends with status 0.
e2e_purge_from_menu() {
  local vesprano=$1 name=$2 result=$3 status
  tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME="$name" \
    HANDOFF_OPERATION_MODE=1 -- "$vesprano"
  tmux_wait_for '^ {9}WHICH ONE\?' 10
  tmux_keys M-F3
  tmux_wait_for '^PRESS ANY KEY TO CONTINUE$' 10
  tmux_keys x
  tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?' 10
  tmux_text "$result"
  tmux_keys Enter
  tmux_wait_for '^PRESS ANY KEY WHEN READY' 10
  tmux_keys x
  tmux_wait_for '^ {9}WHICH ONE\?' 10
  tmux_keys F10 y Enter
  status=$(tmux_wait_exit 10)
  [ "$status" = 0 ] || e2e_fail "VESPRANO after the purge ended with status $status"
}
