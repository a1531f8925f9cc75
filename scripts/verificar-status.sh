#!/usr/bin/env bash
# Checks that a launch's status is compared with a code by one rule.
#
# dsStatus (of Lancto, Parcela, Caixa, IteLcto, TpLancto, AbreCupom,
# Contrato, andamentoPedido...) may be written by another program of the
# shop as 'f' or 'F ' for "F". SQL compares it with a code only as
# core/ComparacaoCodigos.h does (statusSql, statusForaSql): the column as
# UPPER(RTRIM(coluna)) against a literal in plain ASCII capitals (a list of
# them for IN / NOT IN). A text comparing a status with a code any other way
# (=, <>, !=, IN, NOT IN, LIKE, against a literal, a list holding one, or a
# value filled in with %1) must be named in STATUS below: file, how many such
# comparisons, and why another program's spelling gives no wrong answer
# there. A new one fails until it goes through the rule or its line says
# why; a count apart or a listed file with none left fails too.
#
# Not comparisons with a code, and not read here: a status against another
# status column (the key of a join, L.dsStatus = P.dsStatus) or against a
# parameter alone (the key of a row read before, bound as it was read); a
# status set (SET, or a comma before it in an UPDATE) is a write.
#
# The texts ("..." literals) of each function of the product's .cpp and .h
# files are read joined in order (the texts outside any function of a file
# form one more unit), so a comparison split over two texts is seen.
#
# Prints one line per breach (file:line: what) and exits 1 when there is one.
# tests/, bench/ and the schema's migrations and demo data are not checked.
# Usage: scripts/verificar-status.sh [source folder]

# File, number of comparisons, why. "own": rows this program has just
# written in the same transaction, read back in its own spelling.
: <<'STATUS'
STATUS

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
tabela = checagem.tabela('STATUS', 1, formato='file, count, reason')

OPERADOR = r'(?:=|<>|!=|\bnot\s+in\b|\bin\b|\bnot\s+like\b|\blike\b)'
# A code: a literal, or a value filled in (%1); alone or in a list.
CODIGO = r"(?:'|%\d)"
COMPARADA = re.compile(r'[\s)]*' + OPERADOR + r'\s*(?:' + CODIGO + r'|\([^()]*' + CODIGO + r')', re.I)
# The code first: 'F' = L.dsStatus.
CODIGO_ANTES = re.compile(r"(?:'[^']*'|%\d)\s*(?:=|<>|!=)\s*$")
MAIUSCULO = "'[^'a-z\u0080-\uffff]*'"
REGRA_ANTES = re.compile(r'\bupper\s*\(\s*rtrim\s*\(\s*$', re.I)
REGRA_DEPOIS = re.compile(r'\s*\)\s*\)\s*(?:(?:=|<>|!=)\s*' + MAIUSCULO + r'|(?i:\bnot\s+in\b|\bin\b)\s*\(\s*' +
                          MAIUSCULO + r'(?:\s*,\s*' + MAIUSCULO + r')*\s*\))')
ESCRITA = re.compile(r'(?:\bset|,)\s*$', re.I)
COLUNA = re.compile(r'(?<![\w.])(?:\w+\.)?dsStatus\b', re.I)

achados = {}
for rel, caminho in checagem.fontes():
    nome = os.path.basename(caminho)
    if rel.startswith('platform/db/schema/') or nome == 'InstalacaoDemo.cpp' or rel == 'core/ComparacaoCodigos.h':
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = f.read()
    textos = textos_do(codigo)
    if not any(re.search(r'dsStatus', t, re.I) for _, t in textos):
        continue
    unidades = unidades_de_texto(codigo, textos)
    for u in unidades:
        chave, junto, linha_de = u.chave, u.junto, u.linha_de
        for m in COLUNA.finditer(junto):
            antes, depois = junto[:m.start()], junto[m.end():]
            if REGRA_ANTES.search(antes) and REGRA_DEPOIS.match(depois):
                continue
            if ESCRITA.search(antes) and re.match(r'\s*=', depois):
                continue
            if COMPARADA.match(depois) or CODIGO_ANTES.search(antes):
                achados.setdefault(rel, []).append((linha_de(m.start()), m.group(0)))

checagem.conferir(tabela, achados,
                  '%s comparado com um código fora da regra (core/ComparacaoCodigos.h: '
                  'statusSql, statusForaSql; ou diga em STATUS por que não precisa)',
                  '%d comparações de status com código fora da regra, STATUS diz %d (linhas: %s)',
                  'STATUS nomeia %s, que não compara mais status com código fora da regra: tire a linha')
checagem.terminar('Status comparado com código fora da regra: veja as linhas acima.',
                  'Status dos lançamentos: comparados pela regra de core/ComparacaoCodigos.h ou ditos em STATUS.')
PY
