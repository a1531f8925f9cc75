#!/usr/bin/env bash
# Installs what is needed, builds the program (only the program: no tests,
# no benchmarks; a previous build in build/ is reused), prepares the demo
# installation in demo/caixa/ (a SQLite database with demo data) and starts
# the program there. Without a display it starts a virtual one (Xvfb,
# 1024x768) and a VNC server on 127.0.0.1 to see and drive it
# (KELV_DEMO_VNC=0: no VNC).
# Each till lives in the folder caixa/ of its own demo folder, so the files
# with which the program refuses a second copy on one database (KELV100.ini,
# KELV100.lock, kept in the parent of the till's folder) are its own.
# KELV_DEMO=<folder> (relative to the current folder, or absolute) prepares
# and starts the till in <folder>/caixa/ (a second till: its own folder;
# KELV_DEMO_CAIXA=<n> its number, 2, 3 ...).
# KELV_DEMO_PG=1: the database is "loja" on the demo's PostgreSQL server,
# one for every demo till of this clone, kept between runs
# (scripts/demo-postgres.sh); the folder is demo-pg/ unless KELV_DEMO names
# one. The server stops with the last till that uses it.
# Ctrl+C ends the run at any step.
# Arguments go to the program.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pg="${KELV_DEMO_PG:-0}"
if [ "$pg" = "1" ]; then
  demo="${KELV_DEMO:-$raiz/demo-pg}"
else
  demo="${KELV_DEMO:-$raiz/demo}"
fi
mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"
pasta="$demo/caixa"
programa="$raiz/build/app/KELV100"
processos=()
usa_pg=0
encerrar() {
  trap '' INT TERM
  for p in "${processos[@]}"; do kill "$p" 2>/dev/null || true; done
  # The virtual screen and the VNC server gone before the script is (2 s at most).
  for p in "${processos[@]}"; do
    for _ in $(seq 1 20); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  done
  if [ "$usa_pg" = "1" ]; then
    "$raiz/scripts/demo-postgres.sh" largar "$$" || true
  fi
}
trap encerrar EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

passo() { printf '\n==> [%s] %s\n' "$(date +%H:%M:%S)" "$*"; }

passo "1/4 Pacotes do Debian (scripts/dependencias.sh; só instala o que falta)"
"$raiz/scripts/dependencias.sh"
echo "Pacotes prontos."

passo "2/4 Compilando o programa em build/ (só o KELV100; a primeira vez leva alguns minutos)"
# The same cache settings as scripts/compilar.sh (the test command's build).
source "$raiz/scripts/cache-compilacao.sh"
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$raiz/build" --target KELV100 -j "$(nproc)"

criar=(--pasta "$pasta" --criar-demo)
[ -n "${KELV_DEMO_CAIXA:-}" ] && criar+=(--caixa "$KELV_DEMO_CAIXA")
if [ "$pg" = "1" ]; then
  passo "3/4 PostgreSQL da demonstração (scripts/demo-postgres.sh) e o caixa em $pasta"
  usa_pg=1
  conexao="$("$raiz/scripts/demo-postgres.sh" usar "$$")"
  echo "Servidor pronto: ${conexao%%Password=*}Password=(em ${KELV_DEMO_PG_PASTA:-demo-postgres}/senha)"
  "$programa" "${criar[@]}" --banco "$conexao"
else
  passo "3/4 Dados de demonstração em $pasta"
  "$programa" "${criar[@]}"
fi

passo "4/4 Iniciando o KELV100 (usuário CAIXA, senha 123; F12 sai)"
cd "$pasta"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Not exec: the demo's PostgreSQL server is let go once the program ends.
  "$programa" --pasta "$pasta" "$@"
  exit $?
fi

# No display: a virtual one, and a VNC server to look at it.
tela=""
for n in $(seq 90 110); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then tela=":$n"; break; fi
done
[ -n "$tela" ] || { echo "Nenhuma tela virtual livre entre :90 e :110." >&2; exit 1; }
# Xvfb ends on Ctrl+C by itself: the script must not go on without it.
Xvfb "$tela" -screen 0 1024x768x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
xvfb=$!
processos+=("$xvfb")
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${tela#:}" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X${tela#:}" ] || ! kill -0 "$xvfb" 2>/dev/null; then
  echo "O Xvfb não iniciou (veja $demo/xvfb.log)." >&2
  exit 1
fi
export DISPLAY="$tela"
echo "Sem tela: o programa roda na tela virtual $tela (Xvfb, 1024x768)."

if [ "${KELV_DEMO_VNC:-1}" = "0" ]; then
  echo "VNC desligado (KELV_DEMO_VNC=0): a janela não fica visível."
  echo "Para vê-la, em outro terminal: x11vnc -display $tela -localhost -nopw -forever"
  echo "e um cliente VNC em 127.0.0.1:5900."
elif command -v x11vnc >/dev/null; then
  x11vnc -display "$tela" -localhost -nopw -forever -shared >"$demo/x11vnc.log" 2>&1 &
  processos+=("$!")
  porta=""
  for _ in $(seq 1 100); do
    porta="$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$demo/x11vnc.log" | head -n 1)"
    [ -n "$porta" ] && break
    sleep 0.1
  done
  if [ -n "$porta" ]; then
    echo "Para ver e usar o caixa: um cliente VNC em 127.0.0.1:$porta"
    echo "  (nesta máquina: vncviewer 127.0.0.1:$porta; de outra: ssh -L $porta:127.0.0.1:$porta <esta máquina>"
    echo "   e o cliente VNC em 127.0.0.1:$porta)."
  else
    echo "O x11vnc não iniciou (veja $demo/x11vnc.log): a janela não fica visível."
  fi
else
  echo "x11vnc não instalado: rode scripts/dependencias.sh para ver a janela por VNC."
fi
echo "O programa está rodando; Ctrl+C encerra."
# The virtual screen gone (Ctrl+C reaches it too) means the run is over.
kill -0 "$xvfb" 2>/dev/null || exit 130
"$programa" --pasta "$pasta" "$@"
