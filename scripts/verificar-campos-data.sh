#!/usr/bin/env bash
# Checks that every date the operator types goes through TCampoData.
#
# QDateEdit and QDateTimeEdit check each section against the others as they
# stand while the operator types: over a November date, 31 typed as the day
# became 30 (31/12/2024 went in as 30/12/2024), 29/02 typed over a common
# year became 28/02, and 31/02/2025 was taken as 28/02/2025 without a word.
# TCampoData (platform/ui/CampoData.h) reads the date from the whole text and
# tells, with dataOuFalha or conferidas, a date that does not exist.
#
# Prints one line per site (file:line) and exits 1 when there is one.
# Comments and texts do not count. tests/ and bench/ are not checked.
# Usage: scripts/verificar-campos-data.sh [source folder]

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

EDITOR = re.compile(r'\b(QDateEdit|QDateTimeEdit)\b')

for rel, caminho in checagem.fontes():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios_e_textos(f.read())
    for m in EDITOR.finditer(codigo):
        checagem.falha(rel, codigo.count('\n', 0, m.start()) + 1,
                       'a date typed section by section: %s (use TCampoData, platform/ui/CampoData.h)' % m.group(1))
checagem.terminar('Campo de data digitado por partes: veja as linhas acima.',
                  'Campos de data: todos passam por TCampoData.')
PY
