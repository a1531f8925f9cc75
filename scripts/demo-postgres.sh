#!/usr/bin/env bash
# The demo's PostgreSQL server: one cluster for every demo till of this clone,
# kept between runs. Its folder and port are chosen here and nowhere else
# (KELV_DEMO_PG_PASTA and KELV_DEMO_PG_PORTA change them).
#   demo-postgres.sh usar <pid>    the till run by process <pid> uses the
#       server: started when stopped (with its data), created only when
#       missing; the database "loja" created only when missing (stderr says
#       which). Prints the connection string of "loja".
#   demo-postgres.sh largar <pid>  that till is done: the server is stopped
#       (its data kept) only when no other running till uses it.
# The server asks for a password: its superuser "postgres" has a random one,
# made with the cluster and kept in <folder>/senha (readable by its owner
# only); a cluster made before that is given one, and its trust rules
# replaced, the first time it is used.
# Each till in use is a file named after its process in <folder>/caixas/; a
# file whose process is gone counts for nothing. Both actions take the
# folder's lock (at most 90 s), so a till that starts never meets a server
# another one is stopping.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${KELV_DEMO_PG_PASTA:-$raiz/demo-postgres}"
porta="${KELV_DEMO_PG_PORTA:-54330}"
acao="${1:-}"
pid="${2:-}"
case "$acao" in usar|largar) ;; *) echo "uso: $0 usar|largar <pid>" >&2; exit 2 ;; esac
[[ "$pid" =~ ^[0-9]+$ ]] || { echo "uso: $0 $acao <pid>" >&2; exit 2; }
mkdir -p "$pasta/caixas"
pasta="$(cd "$pasta" && pwd)"
dados="$pasta/dados"

# The lock lives on descriptor 9 of this script only: the server must not
# inherit it (each command below that may start one gets it closed).
exec 9>>"$pasta/trava"
flock -w 90 9 || { echo "Outro caixa da demonstração prende $pasta/trava há 90 s." >&2; exit 1; }

senha="$pasta/senha"
servidor() {
  KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" KELV_PG_SENHA="$senha" "$raiz/scripts/postgres-teste.sh" "$@" 9>&-
}

if [ "$acao" = "largar" ]; then
  rm -f "$pasta/caixas/$pid"
  outros=0
  for f in "$pasta"/caixas/*; do
    [ -e "$f" ] || continue
    if [ -d "/proc/$(basename "$f")" ]; then outros=$((outros + 1)); else rm -f "$f"; fi
  done
  if [ "$outros" -gt 0 ]; then
    echo "O PostgreSQL da demonstração continua ligado: outro caixa o usa." >&2
  else
    servidor desligar
    echo "PostgreSQL da demonstração desligado (os dados ficam em $dados)." >&2
  fi
  exit 0
fi

: >"$pasta/caixas/$pid"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
nova_senha() { (umask 077; head -c 18 /dev/urandom | base64 | tr '+/' 'xy' >"$senha"); }
antigo=0
if [ -f "$dados/PG_VERSION" ]; then
  echo "Cluster encontrado em $dados: os dados são mantidos." >&2
  [ -s "$senha" ] || antigo=1
else
  echo "Criando o cluster em $dados, com a senha do usuário postgres em $senha." >&2
  nova_senha
fi
admin="$(servidor retomar)"
if [ "$antigo" = "1" ]; then
  # A cluster made when the demo trusted every local connection: the
  # password set through that trust, then the rules changed to ask for it.
  nova_senha
  # Through standard input: the password never shows on a command line.
  printf "alter user postgres password '%s';\n" "$(cat "$senha")" |
    "$bin/psql" -q -h 127.0.0.1 -p "$porta" -U postgres -d postgres -v ON_ERROR_STOP=1 9>&- >/dev/null
  hba="$dados/pg_hba.conf"
  sed -E -i 's/[[:space:]]trust[[:space:]]*$/ scram-sha-256/' "$hba"
  KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$raiz/scripts/postgres-teste.sh" recarregar 9>&-
  echo "O cluster passou a pedir a senha do usuário postgres, guardada em $senha." >&2
fi
[ "$(id -u)" -eq 0 ] && chown root "$senha"
chmod 600 "$senha"
export PGPASSWORD="$(cat "$senha")"
if "$bin/psql" -h 127.0.0.1 -p "$porta" -U postgres -d postgres -tAc \
    "select 1 from pg_database where datname = 'loja'" 9>&- | grep -q 1; then
  echo "Banco loja encontrado: a demonstração não é carregada de novo." >&2
else
  "$bin/createdb" -h 127.0.0.1 -p "$porta" -U postgres loja 9>&-
  echo "Banco loja criado: a demonstração é carregada nele." >&2
fi
admin="${admin/Initial Catalog=postgres/Initial Catalog=loja}"
echo "${admin%Password=}Password=$PGPASSWORD"
