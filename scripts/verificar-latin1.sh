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
exec python3 - "$raiz" <<'PY'
import os, re, sys

raiz = os.path.abspath(sys.argv[1])
PASTAS = ('platform', 'core', 'devices', 'fiscal', 'payment', 'printing', 'customers', 'sale', 'startup', 'app')

def sem_comentarios(texto):
    """The code with its comments blanked (line breaks kept) and its texts as written."""
    saida, i, n = [], 0, len(texto)
    while i < n:
        c = texto[i]
        if texto.startswith('//', i):
            fim = texto.find('\n', i)
            i = n if fim < 0 else fim
        elif texto.startswith('/*', i):
            fim = texto.find('*/', i + 2)
            fim = n if fim < 0 else fim + 2
            saida.append('\n' * texto.count('\n', i, fim))
            i = fim
        elif c in '"\'':
            j = i + 1
            while j < n and texto[j] != c and texto[j] != '\n':
                j += 2 if texto[j] == '\\' else 1
            saida.append(texto[i:j + 1])
            i = j + 1
        else:
            saida.append(c); i += 1
    return ''.join(saida)

LITERAL = r'(?:"(?:[^"\\\n]|\\.)*"\s*)+'
PADROES = [
    re.compile(r'\b(?:QLatin1String|QLatin1StringView|fromLatin1)\s*\(\s*(' + LITERAL + ')'),
    re.compile(r"\bQLatin1Char\s*\(\s*('(?:[^'\\\n]|\\.)*')"),
    re.compile(r'(' + LITERAL + r')_L1\b'),
]

falhas = []
for pasta in PASTAS:
    for base, _, arquivos in os.walk(os.path.join(raiz, pasta)):
        for nome in sorted(arquivos):
            if not nome.endswith(('.cpp', '.h')):
                continue
            caminho = os.path.join(base, nome)
            with open(caminho, encoding='utf-8', errors='replace') as f:
                codigo = sem_comentarios(f.read())
            for padrao in PADROES:
                for m in padrao.finditer(codigo):
                    if any(ord(ch) > 127 for ch in m.group(1)):
                        linha = codigo.count('\n', 0, m.start(1)) + 1
                        falhas.append('%s:%d: a text with accents read as Latin-1: %s (write QStringLiteral)'
                                      % (os.path.relpath(caminho, raiz), linha, m.group(0).strip()))
for f in sorted(falhas):
    print(f)
if falhas:
    print('Texto com acento lido como Latin-1: veja as linhas acima.')
sys.exit(1 if falhas else 0)
PY
