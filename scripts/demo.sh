#!/usr/bin/env bash
# Installs what is needed, builds the program (only the program: no tests,
# no benchmarks; a previous build in build/ is reused), prepares the demo
# installation in demo/ (a SQLite database with demo data) and starts the
# program there. Without a display it starts a virtual one (Xvfb, 1024x768)
# and a VNC server on 127.0.0.1 to see and drive it (KELV_DEMO_VNC=0: no VNC).
# KELV_DEMO=<folder> prepares and starts the till in that folder (a second
# till: its own folder; KELV_DEMO_CAIXA=<n> its number, 2, 3 ...).
# KELV_DEMO_PG=1: the database is PostgreSQL, on a throwaway server of its own
# started as the tests start theirs (127.0.0.1:${KELV_DEMO_PG_PORTA:-54330},
# data in <folder>/postgres, stopped at the end and found again next time);
# the folder is demo-pg/ unless KELV_DEMO names one.
# Arguments go to the program.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pg="${KELV_DEMO_PG:-0}"
if [ "$pg" = "1" ]; then
  pasta="${KELV_DEMO:-$raiz/demo-pg}"
else
  pasta="${KELV_DEMO:-$raiz/demo}"
fi
programa="$raiz/build/app/KELV100"
processos=()
encerrar() {
  for p in "${processos[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ "$pg" = "1" ]; then
    KELV_PG_PORTA="$porta_pg" KELV_PG_PASTA="$pasta/postgres" "$raiz/scripts/postgres-teste.sh" desligar || true
  fi
}

passo() { printf '\n==> [%s] %s\n' "$(date +%H:%M:%S)" "$*"; }

passo "1/4 Pacotes do Debian (scripts/dependencias.sh; só instala o que falta)"
"$raiz/scripts/dependencias.sh"
echo "Pacotes prontos."

passo "2/4 Compilando o programa em build/ (só o KELV100; a primeira vez leva alguns minutos)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$raiz/build" --target KELV100 -j "$(nproc)"

criar=(--pasta "$pasta" --criar-demo)
[ -n "${KELV_DEMO_CAIXA:-}" ] && criar+=(--caixa "$KELV_DEMO_CAIXA")
if [ "$pg" = "1" ]; then
  porta_pg="${KELV_DEMO_PG_PORTA:-54330}"
  mkdir -p "$pasta"
  passo "3/4 PostgreSQL descartável em 127.0.0.1:$porta_pg (dados em $pasta/postgres) e dados de demonstração"
  trap encerrar EXIT
  admin="$(KELV_PG_PORTA="$porta_pg" KELV_PG_PASTA="$pasta/postgres" "$raiz/scripts/postgres-teste.sh")"
  bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
  if ! "$bin/psql" -h 127.0.0.1 -p "$porta_pg" -U postgres -d postgres -tAc \
      "select 1 from pg_database where datname = 'loja'" | grep -q 1; then
    "$bin/createdb" -h 127.0.0.1 -p "$porta_pg" -U postgres loja
  fi
  echo "Servidor pronto: ${admin/Initial Catalog=postgres/Initial Catalog=loja}"
  "$programa" "${criar[@]}" --banco "Provider=PostgreSQL;Data Source=127.0.0.1:$porta_pg;Initial Catalog=loja;User ID=postgres;Password="
else
  passo "3/4 Dados de demonstração em $pasta"
  "$programa" "${criar[@]}"
fi

passo "4/4 Iniciando o KELV100 (usuário CAIXA, senha 123; F12 sai)"
cd "$pasta"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The throwaway server is stopped once the program ends.
  [ "$pg" = "1" ] && { "$programa" --pasta "$pasta" "$@"; exit $?; }
  exec "$programa" --pasta "$pasta" "$@"
fi

# No display: a virtual one, and a VNC server to look at it.
trap encerrar EXIT
trap 'exit 130' INT TERM

tela=""
for n in $(seq 90 110); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then tela=":$n"; break; fi
done
[ -n "$tela" ] || { echo "Nenhuma tela virtual livre entre :90 e :110." >&2; exit 1; }
Xvfb "$tela" -screen 0 1024x768x24 -nolisten tcp >"$pasta/xvfb.log" 2>&1 &
processos+=("$!")
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${tela#:}" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${tela#:}" ] || { echo "O Xvfb não iniciou (veja $pasta/xvfb.log)." >&2; exit 1; }
export DISPLAY="$tela"
echo "Sem tela: o programa roda na tela virtual $tela (Xvfb, 1024x768)."

if [ "${KELV_DEMO_VNC:-1}" = "0" ]; then
  echo "VNC desligado (KELV_DEMO_VNC=0): a janela não fica visível."
  echo "Para vê-la, em outro terminal: x11vnc -display $tela -localhost -nopw -forever"
  echo "e um cliente VNC em 127.0.0.1:5900."
elif command -v x11vnc >/dev/null; then
  x11vnc -display "$tela" -localhost -nopw -forever -shared >"$pasta/x11vnc.log" 2>&1 &
  processos+=("$!")
  porta=""
  for _ in $(seq 1 100); do
    porta="$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$pasta/x11vnc.log" | head -n 1)"
    [ -n "$porta" ] && break
    sleep 0.1
  done
  if [ -n "$porta" ]; then
    echo "Para ver e usar o caixa: um cliente VNC em 127.0.0.1:$porta"
    echo "  (nesta máquina: vncviewer 127.0.0.1:$porta; de outra: ssh -L $porta:127.0.0.1:$porta <esta máquina>"
    echo "   e o cliente VNC em 127.0.0.1:$porta)."
  else
    echo "O x11vnc não iniciou (veja $pasta/x11vnc.log): a janela não fica visível."
  fi
else
  echo "x11vnc não instalado: rode scripts/dependencias.sh para ver a janela por VNC."
fi
echo "O programa está rodando; Ctrl+C encerra."
"$programa" --pasta "$pasta" "$@"
