#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster on 127.0.0.1 for the tests and prints
# the connection string the tests read from KELV_TEST_PG.
# PostgreSQL refuses to run as root: as root the cluster belongs to the
# unprivileged "postgres" user.
# Without an action a cluster that is not running is thrown away and made
# anew. "retomar" keeps one: a running cluster is used, a stopped one started
# with its data, and only a missing one created (the demo's server).
# "reiniciar" restarts the cluster (fast shutdown: sessions are cut),
# "recarregar" has it read its configuration again,
# "desligar" stops it and keeps its folder (the next start finds its data) and
# "parar" stops it and removes its folder; a test that does either runs its
# own cluster (KELV_PG_PORTA, KELV_PG_PASTA), never the shared one.
# KELV_PG_SENHA names a file holding the superuser's password: a cluster
# created then asks every connection for it (the demo's server); without it
# the throwaway cluster trusts local connections.
set -euo pipefail
acao="${1:-iniciar}"
porta="${KELV_PG_PORTA:-54329}"
pasta="${KELV_PG_PASTA:-/tmp/kelv-pg-$porta}"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
como=()
dono="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  dono=postgres
  como=(runuser -u postgres --)
fi
case "$acao" in
  reiniciar)
    "${como[@]}" "$bin/pg_ctl" -D "$pasta" -l "$pasta/servidor.log" -w -t 60 -m fast restart >/dev/null
    exit 0 ;;
  recarregar)
    "${como[@]}" "$bin/pg_ctl" -D "$pasta" reload >/dev/null
    exit 0 ;;
  desligar)
    "${como[@]}" "$bin/pg_ctl" -D "$pasta" -w -t 60 -m fast stop >/dev/null 2>&1 || true
    exit 0 ;;
  parar)
    "${como[@]}" "$bin/pg_ctl" -D "$pasta" -w -t 60 -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pasta"
    exit 0 ;;
esac
# A throwaway cluster need not survive a crash of the machine; a kept one does.
rapido="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[ "$acao" = "retomar" ] && rapido=""
ligar() {
  if ! "${como[@]}" "$bin/pg_ctl" -D "$pasta" -l "$pasta/servidor.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $porta -k $pasta $rapido -c max_connections=200" start >/dev/null; then
    echo "pg_ctl start falhou na porta $porta; fim do log do servidor:" >&2
    tail -n 20 "$pasta/servidor.log" >&2 || true
    exit 1
  fi
}
if ! "${como[@]}" "$bin/pg_ctl" -D "$pasta" status >/dev/null 2>&1; then
  if [ "$acao" = "retomar" ] && [ -f "$pasta/PG_VERSION" ]; then
    ligar
  else
    rm -rf "$pasta"
    mkdir -p "$pasta"
    chown "$dono" "$pasta"
    autenticacao=(--auth=trust)
    if [ -n "${KELV_PG_SENHA:-}" ]; then
      chown "$dono" "$KELV_PG_SENHA"
      autenticacao=(--auth=scram-sha-256 --pwfile="$KELV_PG_SENHA")
    fi
    "${como[@]}" "$bin/initdb" -D "$pasta" -U postgres "${autenticacao[@]}" -E UTF8 --locale=C.UTF-8 >/dev/null
    ligar
  fi
fi
echo "Provider=PostgreSQL;Data Source=127.0.0.1:$porta;Initial Catalog=postgres;User ID=postgres;Password="
