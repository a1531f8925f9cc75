#!/usr/bin/env bash
# Checks that the shop's settings are read by one rule.
#
# The shop's settings are row 1 of Configuracao; another program of the
# shop may keep more rows there. Every read of the table is written with
# db::sqlConfiguracao (platform/db/LinhaConfiguracao.h), which takes row 1
# and no other: a text that reads the table itself (FROM, JOIN or a comma
# before the name, with or without a schema or brackets) is a breach, also
# one that writes "where cdConfiguracao = 1" by hand, so that the next read
# cannot take "any row" or "the first by code" again.
#
# The texts ("..." literals) of each function of the product's .cpp and .h
# files are read joined in order (the texts outside any function of a file
# form one more unit), so a statement split over two texts counts.
#
# Prints one line per breach (file:line: what) and exits 1 when there is one.
# tests/, bench/ and the schema's migrations and demo data are not checked.
# Usage: scripts/verificar-configuracao.sh [source folder]

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem
from fontes_cpp import textos as textos_do, unidades_de_texto

checagem = Checagem(sys.argv)
REGRA = 'platform/db/LinhaConfiguracao.h'
LEITURA = re.compile(r'(?:\b(?:from|join)\s+|,\s*)(?:\[?\w+\]?\s*\.\s*)*["\[]?Configuracao\b(?!\s*\.)', re.I)

for rel, caminho in checagem.fontes():
    if rel.startswith('platform/db/schema/') or rel == REGRA:
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = f.read()
    textos = textos_do(codigo)
    if not any(re.search(r'\bConfiguracao\b', t, re.I) for _, t in textos):
        continue
    for u in unidades_de_texto(codigo, textos):
        for m in LEITURA.finditer(u.junto):
            linha = u.linha_de(m.end() - len('Configuracao'))
            checagem.falha(rel, linha, 'Configuracao lida fora da regra (use db::sqlConfiguracao: a linha 1 da loja)')
checagem.terminar('Configuracao lida fora da regra: veja as linhas acima.',
                  'Configuracao: toda leitura passa por db::sqlConfiguracao (a linha 1 da loja).')
PY
