#!/usr/bin/env bash
# Checks that a till row's marks are read by one rule.
#
# Caixa.dsCaixa, dsDeb_Cred, dsExtenso and dsFlag may be written by another
# program of the shop as "VENDA DE PRODUTOS ", 'c', "DINHEIRO" or 'f'. SQL
# compares them only as core/HistoricosCaixa.h does (caixaDoTipoSql,
# caixaCreditoSql): the column as UPPER(RTRIM(coluna)) against UPPER(...) or
# a literal in plain ASCII capitals (a list of them for IN); a mark with an
# accent is read in the code (meioDaLinhaCaixa), as SQLite folds no accent. A text comparing one of them
# any other way (=, <>, !=, IN, LIKE, with a literal, a parameter or a value
# filled in) must be named in CAIXA below: file, how many such comparisons,
# and why another program's spelling gives no wrong answer there, or
# «deixado: <figures>, dono: <front>» where it does and the file is mended
# by its owner. A new one fails until it goes through the rule or its line
# says why; a count apart or a listed file with none left fails too.
#
# The texts ("..." literals) of each function of the product's .cpp and .h
# files are read joined in order (the texts outside any function of a file
# form one more unit). dsCaixa, dsDeb_Cred and dsExtenso count in a unit
# that names the table Caixa (FROM, JOIN, INTO or UPDATE) or names no table
# at all (a piece of a query kept apart); dsFlag, which other tables have
# too, only in a unit that names Caixa. A column set (SET or a comma before
# it in an UPDATE) is a write, not a comparison.
#
# Prints one line per breach (file:line: what) and exits 1 when there is one.
# tests/, bench/ and the schema's migrations and demo data are not checked.
# Usage: scripts/verificar-marcas-caixa.sh [source folder]

# File, number of comparisons, why. Reasons: "own" rows this program has
# just written in the same transaction, read back by its own spelling;
# "deixado" another front's file, with the figures of what goes wrong and
# its owner.
: <<'CAIXA'
sale/store/GravacaoVenda.cpp      1  own: the card receivable takes the moment of the sale's own till rows that the same transaction has just inserted with caixaVendaDeProdutos()
CAIXA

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
tabela = checagem.tabela('CAIXA', 1, formato='file, count, reason')

CAIXA = re.compile(r'\b(?:from|join|into|update)\s+Caixa\b', re.I)
ALGUMA_TABELA = re.compile(r'\b(?:from|join|into|update)\s+\w', re.I)
SO_DA_CAIXA = r'(?:dsCaixa|dsDeb_Cred|dsExtenso)'
OPERADOR = r'(?:=|<>|!=|\bnot\s+in\b|\bin\b|\bnot\s+like\b|\blike\b)'
MAIUSCULO = "'[^'a-z\u0080-\uffff]*'"
# The rule: UPPER(RTRIM(column)) against UPPER(...) or capitals of plain
# ASCII (SQLite's UPPER folds no other letter: 'cartão' stays 'CARTãO').
REGRA_ANTES = re.compile(r'\bupper\s*\(\s*rtrim\s*\(\s*$', re.I)
REGRA_DEPOIS = re.compile(r'\s*\)\s*\)\s*(?:(?:=|<>|!=|(?i:\blike\b|\bnot\s+like\b))\s*(?:(?i:upper)\s*\(|' + MAIUSCULO +
                          r')|(?i:\bnot\s+in\b|\bin\b)\s*\(\s*' + MAIUSCULO + r'(?:\s*,\s*' + MAIUSCULO + r')*\s*\))')
ESCRITA = re.compile(r'(?:\bset|,)\s*$', re.I)

achados = {}
for rel, caminho in checagem.fontes():
    nome = os.path.basename(caminho)
    if rel.startswith('platform/db/schema/') or nome == 'InstalacaoDemo.cpp' or rel == 'core/HistoricosCaixa.h':
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = f.read()
    textos = textos_do(codigo)
    if not any(re.search(r'\bds(?:Caixa|Deb_Cred|Extenso|Flag)\b', t, re.I) for _, t in textos):
        continue
    unidades = unidades_de_texto(codigo, textos)
    for u in unidades:
        chave, junto, linha_de = u.chave, u.junto, u.linha_de
        if CAIXA.search(junto):
            colunas = r'(?:dsCaixa|dsDeb_Cred|dsExtenso|dsFlag)'
        elif not ALGUMA_TABELA.search(junto):
            colunas = SO_DA_CAIXA
        else:
            continue
        for m in re.finditer(r'(?<![\w])(?:\w+\.)?' + colunas + r'\b', junto, re.I):
            antes, depois = junto[:m.start()], junto[m.end():]
            if not re.match(r'[\s)]*' + OPERADOR, depois, re.I):
                continue
            if REGRA_ANTES.search(antes) and REGRA_DEPOIS.match(depois):
                continue
            if ESCRITA.search(antes) and re.match(r'\s*=', depois):
                continue
            achados.setdefault(rel, []).append((linha_de(m.start()), m.group(0)))

checagem.conferir(tabela, achados,
                  '%s comparada fora da regra (core/HistoricosCaixa.h: caixaDoTipoSql, '
                  'caixaCreditoSql; ou diga em CAIXA por que não precisa)',
                  '%d comparações de marca da linha de caixa fora da regra, CAIXA diz %d (linhas: %s)',
                  'CAIXA nomeia %s, que não compara mais marca da linha de caixa fora da regra: tire a linha')
checagem.terminar('Marca da linha de caixa comparada fora da regra: veja as linhas acima.',
                  'Marcas da linha de caixa: comparadas pela regra de core/HistoricosCaixa.h ou ditas em CAIXA.')
PY
