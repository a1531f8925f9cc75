#!/usr/bin/env bash
# Checks that a day is kept and bound as a day.
#
# A day at its midnight on the computer's clock does not exist on a day whose
# midnight the time zone skipped (summer time began at 00:00 in São Paulo
# until 2018: 04/11/2018): QDateTime(day, QTime(0, 0)) is then invalid and is
# bound as NULL; the day's first moment (startOfDay) is 01:00 and misses what
# is kept at the day. A stored wall time is built with db::dataHoraLocal and a
# day bound to a statement is bound as a QDate (platform/db/Query.h).
#
# Prints one line per site (file:line) and exits 1 when there is one.
# Comments and texts do not count. platform/db (the one reader and writer),
# tests/ and bench/ are not checked.
# Usage: scripts/verificar-dias-como-dias.sh [source folder]

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem
from fontes_cpp import sem_comentarios_e_textos

checagem = Checagem(sys.argv)

MEIA_NOITE = re.compile(r'\bQDateTime\s*(\w+\s*)?[({][^;{}]*?,\s*QTime\s*\(\s*(0\s*,\s*0\s*)?\)')
PRIMEIRO_MOMENTO = re.compile(r'\bparam\s*\([^;]*?\.startOfDay\s*\(\s*\)')

for rel, caminho in checagem.fontes():
    if rel.startswith('platform/db/'):
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios_e_textos(f.read())
    for m in MEIA_NOITE.finditer(codigo):
        checagem.falha(rel, codigo.count('\n', 0, m.start()) + 1,
                       'a day built as its midnight (use db::dataHoraLocal, platform/db/Query.h)')
    for m in PRIMEIRO_MOMENTO.finditer(codigo):
        checagem.falha(rel, codigo.count('\n', 0, m.start()) + 1,
                       "a day bound as its first moment (bind the QDate)")
checagem.terminar('Dia guardado ou buscado como um momento: veja as linhas acima.',
                  'Dias: guardados e buscados como dias.')
PY
