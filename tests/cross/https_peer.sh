#!/usr/bin/env bash
# The Windows build's HTTPS client against this machine's own openssl s_server: a certificate for
# "localhost" is made here, the server started here on a free loopback port, and the Windows test
# program run under Wine with the server's address and certificate (its HttpsTest cases then dial
# that server instead of starting openssl.exe).
#
#   tests/cross/https_peer.sh <wine> <platform_tests.exe>
set -euo pipefail
wine=$1
program=$2
folder=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap finish EXIT

openssl req -x509 -newkey ed25519 -subj /CN=localhost -days 1 -nodes \
  -keyout "$folder/key.pem" -out "$folder/cert.pem" 2>/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
openssl s_server -accept "127.0.0.1:$port" -cert "$folder/cert.pem" -key "$folder/key.pem" \
  -tls1_3 -www -quiet >/dev/null 2>&1 &
server=$!
echo "https_peer: $(openssl version) serving on 127.0.0.1:$port (process $server)"

export TARVIK_TLS_PEER=127.0.0.1:$port
TARVIK_TLS_PEER_CERT=$(WINEDEBUG=-all winepath -w "$folder/cert.pem")
export TARVIK_TLS_PEER_CERT
WINEDEBUG=-all "$wine" "$program" --gtest_filter='HttpsTest.*'
