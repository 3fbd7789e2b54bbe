#!/usr/bin/env bash
# Exit statuses of the three programs for good and bad command lines: --help and --version
# answer on standard output with 0 (and start nothing), a line that cannot be used gets one
# message on standard error and 2.
set -euo pipefail
player=$1 ctl=$2 camsim=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failures=0

# expect STATUS STREAM(out|err|none) COMMAND...: the status, and which stream carries the text
expect() {
  local status=$1 stream=$2 actual=0; shift 2
  timeout 20 "$@" >"$scratch/out" 2>"$scratch/err" || actual=$?
  local problem=""
  [[ $actual -eq $status ]] || problem="status $actual, not $status"
  case $stream in
    out) [[ -s $scratch/out ]] || problem+=" nothing on standard output" ;;
    err) [[ -s $scratch/err ]] || problem+=" nothing on standard error"
         [[ -s $scratch/out ]] && problem+=" output on standard output" ;;
  esac
  if [[ -n $problem ]]; then
    echo "FAIL: $(basename "$1") ${*:2}: $problem"; sed 's/^/  /' "$scratch/out" "$scratch/err"
    failures=$((failures + 1))
  fi
}

# expect_says STATUS STREAM TEXT COMMAND...: as expect, and TEXT within what that stream got
expect_says() {
  local status=$1 stream=$2 text=$3; shift 3
  expect "$status" "$stream" "$@"
  if ! grep -qF -- "$text" "$scratch/$stream"; then
    echo "FAIL: $(basename "$1") ${*:2}: '$text' not said on standard $stream"; sed 's/^/  /' "$scratch/$stream"
    failures=$((failures + 1))
  fi
}

expect 0 out "$player" --help
expect 0 out "$player" -h
expect 0 out "$player" --version
expect 0 out "$player" --camera 10.77.0.2 --version
expect 2 err "$player" --no-such-option
expect 2 err "$player" --camera
expect 2 err "$player" --camera cam.local
expect 2 err "$player" 10.77.0.2
# Answered without a display: no X server, no platform chosen.
expect 0 out env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$player" --version
expect 0 out env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$player" --help
expect 2 err env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$player" --no-such-option
# QApplication's own options still work.
expect 0 out "$player" -platform offscreen --version

# No display to open: one line naming it on standard error and status 1, no abort. (The window,
# and with it any discovery, never starts without a display.)
free_display=""
for n in $(seq 4093 4193); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { free_display=:$n; break; }
done
# expect_no_display MESSAGE COMMAND...: status 1 and exactly MESSAGE on standard error
expect_no_display() {
  local message=$1; shift
  expect 1 err "$@"
  if [[ $(cat "$scratch/err") != "$message" ]]; then
    echo "FAIL: ${*}: said '$(cat "$scratch/err")', not '$message'"
    failures=$((failures + 1))
  fi
}
no_platform=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
expect_no_display "vexo-player: cannot open the display '$free_display'" \
  "${no_platform[@]}" DISPLAY="$free_display" "$player"
expect_no_display "vexo-player: cannot open the display '$free_display'" \
  "${no_platform[@]}" DISPLAY="$free_display" QT_QPA_PLATFORM=xcb "$player" --camera 10.77.0.2
expect_no_display "vexo-player: cannot open the display '$free_display'" \
  "${no_platform[@]}" -u DISPLAY "$player" -display "$free_display"
expect_no_display "vexo-player: cannot open a display: DISPLAY is not set" "${no_platform[@]}" -u DISPLAY "$player"

expect 0 out "$ctl" --help
expect 0 out "$ctl" --version
expect 2 out "$ctl"
expect 2 err "$ctl" no-such-command
expect 2 err "$ctl" --verbose no-such-command
expect 2 err "$ctl" get
expect 2 err "$ctl" set 127.0.0.1 .a nosuchtype 1
# Every subcommand answers --help with its own usage, wherever the switch stands.
for command in $("$ctl" --help | sed -n 's/^vexo-ctl \([a-z]\+\) .*/\1/p'); do
  expect_says 0 out "usage: vexo-ctl $command " "$ctl" "$command" --help
  expect_says 0 out "usage: vexo-ctl $command " "$ctl" --verbose "$command" 127.0.0.1 -h
done
# Refused before any camera is asked (127.0.0.1 serves none here).
touch "$scratch/taken.mkv"
expect_says 2 err "must end in .mkv" "$ctl" record 127.0.0.1 "$scratch/x.avi" --seconds 1
expect_says 2 err "the file exists (--force replaces it)" "$ctl" record 127.0.0.1 "$scratch/taken.mkv" --seconds 1
expect_says 2 err 'key "f3" presses no button on this camera' "$ctl" press 127.0.0.1 f3 --header

expect 0 out "$camsim" --help
expect 0 out "$camsim" --version
expect 0 out "$camsim" --verbose --version
expect 2 err "$camsim" --no-such-option
expect 2 err "$camsim" --port 70000
expect 2 err "$camsim" stray

if [[ $failures -ne 0 ]]; then
  echo "FAILED: $failures command lines"
  exit 1
fi
echo "command lines: all statuses as expected"
