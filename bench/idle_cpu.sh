#!/usr/bin/env bash
# CPU used by the interactive program while it waits for the user: starts
# build/errcalc in a private tmux server (80x25), dismisses the start window,
# and reads the process's CPU time over SECONDS seconds (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
socket="errcalc-idle-$$"
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp data/LANG.INI data/demo.scr 'data/^()^.~~~' "$work"/
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -e TERM=tmux-256color \
  "cd '$work' && exec '$PWD/build/errcalc'"
sleep 1
tmux -L "$socket" send-keys Escape
sleep 1
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.2f %% of a core (%d ticks of 1/%d s in %d s)\n", 100 * t / hz / s, t, hz, s }'
