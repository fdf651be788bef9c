#!/usr/bin/env bash
# The README's GNU parallel forms over real ssh: an sshd on the loopback address with keys made
# for this run, reached through its own ssh configuration, once with the folders shared (the
# same paths on every host) and once with none (each file sent, its result brought back, both
# removed from the host). Every good file gets its output, byte for byte as the two-argument
# form writes it, and one line; a broken one its error line and a non-zero status.
#   parallel_ssh_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
skip=77
command -v parallel > /dev/null || { echo "GNU parallel is missing (scripts/install-deps.sh)"; exit 1; }
for tool in /usr/sbin/sshd ssh ssh-keygen rsync; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/install-deps.sh)"; exit 1; }
done

scratch=$(mktemp -d)
sshd_pid=
cleanup() {
  if [ -n "$sshd_pid" ]; then
    ssh -F "$scratch/ssh_config" -O exit testhost 2> /dev/null
    kill "$sshd_pid" 2> /dev/null && wait "$sshd_pid" 2> /dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# Throwaway keys: the host's, and the user's that it takes.
ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_key" || exit 1
ssh-keygen -q -t ed25519 -N '' -f "$scratch/user_key" || exit 1
cp "$scratch/user_key.pub" "$scratch/authorized_keys"
user=$(id -un)
# sshd wants its privilege separation folder even for one connection.
[ "$(id -u)" -eq 0 ] && mkdir -p /run/sshd

# A free port: ask the kernel for one, then start there; retry if another program took it.
for attempt in 1 2 3 4 5; do
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$scratch/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $scratch/host_key
PidFile $scratch/sshd.pid
AuthorizedKeysFile $scratch/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
CONFIG
  /usr/sbin/sshd -D -e -f "$scratch/sshd_config" 2> "$scratch/sshd.log" &
  sshd_pid=$!
  cat > "$scratch/ssh_config" <<CONFIG
Host testhost
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $scratch/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $scratch/known_hosts
  StrictHostKeyChecking accept-new
  BatchMode yes
  LogLevel ERROR
  # One connection for every job's sending, running, bringing back and cleaning up.
  ControlMaster auto
  ControlPath $scratch/control-%C
  ControlPersist 60
CONFIG
  for _ in $(seq 50); do
    ssh -F "$scratch/ssh_config" testhost true 2> /dev/null && break 2
    kill -0 "$sshd_pid" 2> /dev/null || break
    sleep 0.1
  done
  kill "$sshd_pid" 2> /dev/null; wait "$sshd_pid" 2> /dev/null; sshd_pid=
done
if [ -z "$sshd_pid" ]; then
  echo "SKIP: sshd cannot start here: $(tail -3 "$scratch/sshd.log")"
  exit $skip
fi
ssh_command="ssh -F $scratch/ssh_config"

cd "$scratch"
mkdir -p photos single shared
# Small pictures, each of its own size, made by the tool itself from one 2 x 2 BMP.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > seed.bmp
"$program" seed.bmp photos/p0.bmp > /dev/null || exit 1
for i in 1 2 3; do
  "$program" --factor 3 "photos/p$((i - 1)).bmp" "photos/p$i.bmp" > /dev/null || exit 1
done
for i in 0 1 2 3; do
  "$program" "photos/p$i.bmp" "single/p$i.bmp" > /dev/null || exit 1
done
printf 'not a picture' > photos/broken.bmp

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check WAY STATUS LINES ERRORS RESULT_DIR PATH_PREFIX
check() {
  local way=$1 status=$2 lines=$3 errors=$4 results=$5 prefix=$6
  [ "$status" -eq 1 ] || fail "$way: exit status $status, not 1 for one broken file: $(cat "$errors")"
  [ "$(wc -l < "$lines")" -eq 4 ] || fail "$way: not one line per good file: $(cat "$lines")"
  for i in 0 1 2 3; do
    grep -q -P "^-?[0-9]+[.,][0-9]{1,4}\t${prefix}photos/p$i.bmp\$" "$lines" ||
      fail "$way: no time line for p$i.bmp"
    cmp -s "$results/p$i.bmp" "single/p$i.bmp" || fail "$way: p$i.bmp differs or is missing"
  done
  grep -q "^bitmap-expand: ${prefix}photos/broken.bmp: Stream read error (the file holds no BMP, JPEG, PNG or WebP picture)$" "$errors" ||
    fail "$way: no error line for the broken file: $(cat "$errors")"
  [ ! -e "$results/broken.bmp" ] || fail "$way: a result for the broken file"
}

# A shared folder: every host sees the same paths.
parallel --will-cite --ssh "$ssh_command" -S 2/testhost -X "$program" --output-dir "$scratch/shared" \
  ::: "$scratch"/photos/p[0-3].bmp "$scratch/photos/broken.bmp" > shared.tsv 2> shared.err
check "shared folder" $? shared.tsv shared.err shared "$scratch/"

# No shared folder: each file is sent into a folder of the host's, its result brought back
# here, and both removed there.
remote=$scratch/remote
parallel --will-cite --ssh "$ssh_command" -S 5/testhost --workdir "$remote" --transferfile {} \
  --return {/.}.bmp --cleanup "$program" --output-dir . {} \
  ::: photos/p[0-3].bmp photos/broken.bmp > sent.tsv 2> sent.err
check "no shared folder" $? sent.tsv sent.err . ""
leftover=$(find "$remote" -type f 2> /dev/null)
[ -z "$leftover" ] || fail "no shared folder: files left on the host: $leftover"

[ "$failures" -eq 0 ] && echo "parallel over ssh: both forms as documented"
exit $((failures > 0))
