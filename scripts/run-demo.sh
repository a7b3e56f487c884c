#!/usr/bin/env bash
# Builds the program and starts it wired to a simulated KR3 transducer, so that
# a first run can read a configuration without any hardware.
#
# COM1 is pointed at the simulator's pseudo-terminal through a settings file in
# a temporary folder (XDG_CONFIG_HOME), so the user's own settings
# (~/.config/HZ/KR3.conf) are neither read nor changed. The simulator's log of
# every request goes to this terminal. Closing the program stops the simulator
# and removes the folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# KR3_BUILD_DIR picks another build folder (default: build). KR3_DEMO_IMAGE
# picks the simulated transducer: "voltage" (default, 0 ... 0.5 V) or
# "thermocouple" (type K, linearized over 0 ... 100 °C).
build_dir=${KR3_BUILD_DIR:-build}
case "${KR3_DEMO_IMAGE:-voltage}" in
  voltage) image=tests/simulator/demo_image.txt ;;
  thermocouple) image=tests/simulator/demo_image_thermocouple.txt ;;
  *) echo "run-demo: KR3_DEMO_IMAGE is voltage or thermocouple" >&2; exit 2 ;;
esac

bash scripts/setup.sh
bash scripts/build.sh "$build_dir"

simulator=$build_dir/tests/kr3_simulator_tool
if [ ! -x "$simulator" ]; then
  echo "run-demo: $simulator is missing (was $build_dir configured with -DKR3_TESTS=OFF?)" >&2
  exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kr3-demo.XXXXXX")
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$simulator" --image "$image" >"$tmp/pty" &
sim_pid=$!

# The simulator prints its pseudo-terminal as its first line once it is ready.
for _ in $(seq 1 100); do
  [ -s "$tmp/pty" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "run-demo: the simulator did not start" >&2
    exit 1
  fi
  sleep 0.05
done
pty=$(head -n 1 "$tmp/pty")
if [ -z "$pty" ]; then
  echo "run-demo: the simulator did not report its port" >&2
  exit 1
fi

mkdir -p "$tmp/HZ"
cat >"$tmp/HZ/KR3.conf" <<EOF
[General]
ComPort=Com1

[Ports]
Com1=$pty
EOF

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run-demo: no display found (DISPLAY, WAYLAND_DISPLAY); the window may fail to open" >&2
fi
echo "run-demo: simulated KR3 transducer on $pty as COM1; press \"Přečíst z převodníku\" to read it."
status=0
XDG_CONFIG_HOME="$tmp" "$build_dir/kr3" || status=$?
exit $status
