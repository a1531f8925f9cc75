#!/usr/bin/env bash
# Checks that no text with accents is read as Latin-1 by the program's code.
#
# The sources are UTF-8: QLatin1String("Cartão") (also QLatin1StringView,
# QLatin1Char, QString::fromLatin1 and the _L1 suffix) takes each byte of "ã"
# for a character of its own, so the text never equals the "Cartão" read from
# a row, typed or written by QStringLiteral. Such a comparison is silently
# false (the A4 order reprint showed its card box as 0,00 this way). A text
# with accents is written QStringLiteral("…") or u"…"_s.
#
# Prints one line per site (file:line) and exits 1 when there is one.
# Comments do not count. tests/ and bench/ are not checked.
# Usage: scripts/verificar-latin1.sh [source folder]

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem
from fontes_cpp import sem_comentarios

checagem = Checagem(sys.argv)

LITERAL = r'(?:"(?:[^"\\\n]|\\.)*"\s*)+'
PADROES = [
    re.compile(r'\b(?:QLatin1String|QLatin1StringView|fromLatin1)\s*\(\s*(' + LITERAL + ')'),
    re.compile(r"\bQLatin1Char\s*\(\s*('(?:[^'\\\n]|\\.)*')"),
    re.compile(r'(' + LITERAL + r')_L1\b'),
]

for rel, caminho in checagem.fontes():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios(f.read())
    for padrao in PADROES:
        for m in padrao.finditer(codigo):
            if any(ord(ch) > 127 for ch in m.group(1)):
                checagem.falha(rel, codigo.count('\n', 0, m.start(1)) + 1,
                               'a text with accents read as Latin-1: %s (write QStringLiteral)' % m.group(0).strip())
checagem.terminar('Texto com acento lido como Latin-1: veja as linhas acima.',
                  'Textos com acento: nenhum lido como Latin-1.')
PY
