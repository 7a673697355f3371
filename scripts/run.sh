#!/usr/bin/env bash
# Sets up and runs Vellumix on this machine: installs the packages the build needs, builds the
# host program and the local server into build/, starts the local server on 127.0.0.1:29018 (the
# address the application's "local" server points at) and runs the host program in the
# foreground. The server stops when the host program ends.
# The server's data folder is ${VX_SERVER_DATA:-${XDG_DATA_HOME:-~/.local/share}/vellumix-server}.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${VX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "${VX_JOBS:-$(nproc)}" --target vxhost vxserverd

data_dir=${VX_SERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/vellumix-server}
mkdir -p "$data_dir"
chmod 700 "$data_dir"

"$build_dir/vxserver/vxserverd" --listen 127.0.0.1:29018 --data "$data_dir" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

# Give the server a moment to bind, and stop early with its own message when it cannot.
for _ in $(seq 50); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    wait "$server_pid" || true
    echo "run: the local server did not start (is another one on port 29018?)" >&2
    exit 1
  fi
  if (exec 3<>/dev/tcp/127.0.0.1/29018) 2>/dev/null; then break; fi
  sleep 0.1
done

# The application lists the server "local" only with the developer switch on: a first run gets a
# developer configuration; an existing one is left as the user made it.
app_data=${LOCALAPPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}/Vellumix
if [ ! -f "$app_data/setting.yml" ]; then
  mkdir -p "$app_data"
  chmod 700 "$app_data"
  printf 'mode:\n  dev: true\n' >"$app_data/setting.yml"
fi

"$build_dir/host/vxhost" "$@"
