#!/usr/bin/env bash
# The demo's PostgreSQL server (scripts/demo-postgres.sh) on a scratch folder
# and port, with the program's --criar-demo as scripts/demo.sh runs it:
# - a till's data survive its end and a second run (the server stopped, its
#   folder kept, started again; the demo not loaded again);
# - a second till reuses the running server and leaves it running for the
#   first; the last till to leave stops it, a till that died counts for none;
# - the lock of the folder is never held by the server;
# - the server asks for the password kept, for its owner alone, in the
#   folder's file "senha" (none, or a wrong one, is refused), and a cluster
#   made before that (trusting every local connection) is given one;
# - the tests' throwaway server (scripts/postgres-teste.sh without an action)
#   still starts anew.
# Usage: tests/demo/postgres.sh <source folder> <KELV100 program>
set -uo pipefail
fontes="$(cd "$1" && pwd)"
programa="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/initdb" ] || { echo "PostgreSQL não instalado (scripts/dependencias.sh)"; exit 1; }
export QT_QPA_PLATFORM=offscreen

# The "postgres" user (as root) must reach the folder.
tmp="$(mktemp -d /tmp/kelv-demo-pg.XXXXXX)"
chmod 755 "$tmp"
porta="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
[ "$porta" != "54329" ] || porta=$((porta + 1))
export KELV_DEMO_PG_PASTA="$tmp/servidor" KELV_DEMO_PG_PORTA="$porta"
dados="$tmp/servidor/dados"
caixas=()
limpar() {
  for p in "${caixas[@]}"; do kill "$p" 2>/dev/null || true; done
  KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$fontes/scripts/postgres-teste.sh" parar
  rm -rf "$tmp"
}
trap limpar EXIT

falhas=0
falha() { echo "FALHA: $*"; falhas=$((falhas + 1)); }
sql() {
  PGPASSWORD="$(cat "$tmp/servidor/senha" 2>/dev/null)" "$bin/psql" -h 127.0.0.1 -p "$porta" -U postgres \
    -d "${2:-loja}" -tAc "$1" 2>/dev/null
}
# The server asks for the password: none, or a wrong one, gets nothing.
pede_senha() {
  local s
  for s in "" "errada"; do
    [ -z "$(PGPASSWORD="$s" "$bin/psql" -w -h 127.0.0.1 -p "$porta" -U postgres -d postgres -tAc "select 1" 2>/dev/null)" ] ||
      falha "$1: entrou com a senha '$s'"
  done
  [ "$(stat -c %a "$tmp/servidor/senha")" = "600" ] || falha "$1: o arquivo da senha não é só do dono"
  [[ "$conexao" == *"Password=$(cat "$tmp/servidor/senha")" ]] || falha "$1: a conexão não leva a senha"
}
ligado() { "$bin/pg_isready" -q -h 127.0.0.1 -p "$porta"; }
inicio() { sql "select pg_postmaster_start_time()" postgres; }
# A running till: a process that stands for demo.sh.
novo_caixa() { sleep 600 & caixas+=("$!"); }
usar() { "$fontes/scripts/demo-postgres.sh" usar "$1" 2>"$tmp/usar.err"; }
largar() { "$fontes/scripts/demo-postgres.sh" largar "$1" 2>/dev/null; }
criar() {  # folder, connection, more arguments
  "$programa" --pasta "$1" --criar-demo --banco "$2" "${@:3}" >"$tmp/criar.log" 2>&1 ||
    { falha "--criar-demo em $1"; cat "$tmp/criar.log"; }
}

echo "== primeiro caixa, primeira vez"
novo_caixa; c1="${caixas[-1]}"
conexao="$(usar "$c1")" || { falha "usar"; cat "$tmp/usar.err"; exit 1; }
[[ "$conexao" == *"Data Source=127.0.0.1:$porta;Initial Catalog=loja;"* ]] || falha "conexão: $conexao"
grep -q "Banco loja criado" "$tmp/usar.err" || falha "o banco novo não foi dito: $(cat "$tmp/usar.err")"
pede_senha "cluster novo"
flock -n "$tmp/servidor/trava" true || falha "a trava da pasta ficou presa (pelo servidor?)"
criar "$tmp/demo-pg/caixa" "$conexao"
[ "$(sql "select count(*) from Lancto where dsLancamento = 'DEMO000001'")" = "1" ] || falha "a demonstração não foi carregada"
sql "update Pessoa set nmPessoa = 'VENDA DO PRIMEIRO DIA' where cdPessoa = 8" >/dev/null
sql "create table marca_da_primeira_vez (n int); insert into marca_da_primeira_vez values (1)" >/dev/null
largar "$c1"
ligado && falha "o último caixa saiu e o servidor continua ligado"
[ -f "$dados/PG_VERSION" ] || falha "a pasta do servidor sumiu ao desligar"
kill "$c1"

echo "== primeiro caixa, segunda vez"
novo_caixa; c1="${caixas[-1]}"
conexao="$(usar "$c1")" || { falha "usar de novo"; cat "$tmp/usar.err"; exit 1; }
grep -q "Banco loja encontrado" "$tmp/usar.err" || falha "o banco existente não foi dito: $(cat "$tmp/usar.err")"
criar "$tmp/demo-pg/caixa" "$conexao"
[ "$(sql "select n from marca_da_primeira_vez")" = "1" ] || falha "os dados da primeira vez sumiram"
[ "$(sql "select nmPessoa from Pessoa where cdPessoa = 8")" = "VENDA DO PRIMEIRO DIA" ] ||
  falha "a demonstração foi carregada de novo sobre os dados"
[ "$(sql "select count(*) from Lancto where dsLancamento = 'DEMO000001'")" = "1" ] || falha "a demonstração foi duplicada"

echo "== segundo caixa"
antes="$(inicio)"
novo_caixa; c2="${caixas[-1]}"
conexao2="$(usar "$c2")" || { falha "usar do segundo caixa"; cat "$tmp/usar.err"; }
[ "$conexao2" = "$conexao" ] || falha "o segundo caixa recebeu outra conexão: $conexao2"
[ "$(inicio)" = "$antes" ] || falha "o servidor foi reiniciado para o segundo caixa"
criar "$tmp/demo-pg2/caixa" "$conexao2" --caixa 2
tr -d "\r" <"$tmp/demo-pg2/caixa/Quorvel.ini" | grep -qx "numero=2" || falha "o segundo caixa não é o caixa 2"
[ -f "$tmp/demo-pg2/caixa/ConfSQL.ini" ] || falha "o segundo caixa não tem ConfSQL.ini"
[ "$(sql "select n from marca_da_primeira_vez")" = "1" ] || falha "o segundo caixa apagou os dados"
largar "$c2"
ligado || falha "o segundo caixa saiu e desligou o servidor do primeiro"
[ "$(inicio)" = "$antes" ] || falha "o servidor foi reiniciado quando o segundo caixa saiu"

echo "== um caixa que morreu não conta"
kill "$c1"; wait "$c1" 2>/dev/null
novo_caixa; c3="${caixas[-1]}"
usar "$c3" >/dev/null || falha "usar do terceiro caixa"
largar "$c3"
ligado && falha "um caixa que já morreu manteve o servidor ligado"
[ -f "$dados/PG_VERSION" ] || falha "a pasta do servidor sumiu"

echo "== um cluster de antes, que confiava em todos, passa a pedir a senha"
KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$fontes/scripts/postgres-teste.sh" parar
rm -f "$tmp/servidor/senha"
KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$fontes/scripts/postgres-teste.sh" retomar >/dev/null ||
  falha "cluster sem senha"
"$bin/createdb" -h 127.0.0.1 -p "$porta" -U postgres loja 2>/dev/null || falha "createdb no cluster sem senha"
KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$fontes/scripts/postgres-teste.sh" desligar
novo_caixa; c4="${caixas[-1]}"
conexao="$(usar "$c4")" || { falha "usar do cluster de antes"; cat "$tmp/usar.err"; }
grep -q "passou a pedir a senha" "$tmp/usar.err" || falha "a troca não foi dita: $(cat "$tmp/usar.err")"
pede_senha "cluster de antes"
[ "$(sql "select 1" loja)" = "1" ] || falha "a senha guardada não entra"
largar "$c4"

echo "== o servidor descartável dos testes continua descartável"
KELV_PG_PORTA="$porta" KELV_PG_PASTA="$dados" "$fontes/scripts/postgres-teste.sh" >/dev/null || falha "postgres-teste.sh"
rm -f "$tmp/servidor/senha"
[ -z "$(sql "select 1" loja)" ] || falha "o servidor dos testes manteve os dados de antes"
[ "$(sql "select 1" postgres)" = "1" ] || falha "o servidor dos testes não ligou"

[ "$falhas" -eq 0 ] && echo "ok" || echo "$falhas falha(s)"
[ "$falhas" -eq 0 ]
