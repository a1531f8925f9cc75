#!/usr/bin/env bash
# Checks that a code column another program of the shop writes is compared
# with a code by one rule.
#
# The columns are in COLUNAS below: a launch's status dsStatus (of Lancto,
# Parcela, Caixa, IteLcto, TpLancto, AbreCupom, Contrato, andamentoPedido...),
# a note's model dsModelo ("55", "65", "2D"), a call's type dsTipo ("P"), and
# a person's role Ser ("C" customer, "U" user, "F" supplier...) and kind
# existir ("F" individual, "J" company), both of the back-office's Pessoa.
# (The 'S'/'N' marks are the check of scripts/verificar-sql.sh, MARCAS.)
# Another program may write them 'f', 'F ' or '2d' for "F" or "2D". SQL
# compares them with a code only as core/ComparacaoCodigos.h does (codigoSql,
# codigoForaSql, codigoIgualAoParametroSql; statusSql and statusForaSql for a
# status): the column as UPPER(RTRIM(coluna)) against a literal in plain
# ASCII capitals (a list of them for IN / NOT IN) or against a parameter
# bound through codigoParaComparar. A text comparing one of them with a code
# any other way (=, <>, !=, IN, NOT IN, LIKE, against a literal, a list
# holding one, or a value filled in with %1; for the columns marked
# "parametro" a parameter too, a value the screen supplies) must be named in
# STATUS below: file, how many such comparisons, and why another program's
# spelling gives no wrong answer there. A new one fails until it goes
# through the rule or its line says why; a count apart or a listed file with
# none left fails too.
#
# Not comparisons with a code, and not read here: a column against another
# column (the key of a join, L.dsStatus = P.dsStatus); a status against a
# parameter alone (the key of a row read before, bound as it was read); a
# column set (SET, or a comma before it in an UPDATE) is a write.
#
# The texts ("..." literals) of each function of the product's .cpp and .h
# files are read joined in order (the texts outside any function of a file
# form one more unit), so a comparison split over two texts is seen.
#
# Prints one line per breach (file:line: what) and exits 1 when there is one.
# tests/, bench/ and the schema's migrations and demo data are not checked.
# Usage: scripts/verificar-status.sh [source folder]

# Column, and whether a comparison with a parameter counts ("parametro": the
# value comes from the screen or a caller, not from the row read before).
: <<'COLUNAS'
dsStatus         chave
dsModelo         parametro
dsTipo           parametro
Ser              parametro
existir          parametro
COLUNAS

# File, number of comparisons, why. "own": rows this program has just
# written in the same transaction, read back in its own spelling, or a table
# only this program writes. "left": a site seen and not mended yet, named on
# a verification page with its owner (the check keeps the count, so a new
# one still fails).
: <<'STATUS'
platform/db/OperacaoUnica.cpp          1  own: OperacaoCaixa is this program's own table (its dsTipo is written only by it)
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
colunas = {}
for _, linha in checagem.blocos.get('COLUNAS', []):
    nome, uso = linha.split()[:2]
    colunas[nome.lower()] = uso == 'parametro'

OPERADOR = r'(?:=|<>|!=|\bnot\s+in\b|\bin\b|\bnot\s+like\b|\blike\b)'
# A code: a literal, or a value filled in (%1); alone or in a list.
CODIGO = r"(?:'|%\d)"
CODIGO_OU_PARAMETRO = r"(?:'|%\d|:\w)"
def comparada(com_parametro):
    c = CODIGO_OU_PARAMETRO if com_parametro else CODIGO
    return re.compile(r'[\s)]*' + OPERADOR + r'\s*(?:' + c + r'|\([^()]*' + c + r')', re.I)
COMPARADA = {False: comparada(False), True: comparada(True)}
# The code first: 'F' = L.dsStatus.
CODIGO_ANTES = re.compile(r"(?:'[^']*'|%\d)\s*(?:=|<>|!=)\s*$")
MAIUSCULO = "'[^'a-z\u0080-\uffff]*'"
REGRA_ANTES = re.compile(r'\bupper\s*\(\s*rtrim\s*\(\s*$', re.I)
REGRA_DEPOIS = re.compile(r'\s*\)\s*\)\s*(?:(?:=|<>|!=)\s*(?:' + MAIUSCULO + r'|:\w+\b)|(?i:\bnot\s+in\b|\bin\b)\s*\(\s*' +
                          MAIUSCULO + r'(?:\s*,\s*' + MAIUSCULO + r')*\s*\))')
COALESCE_ANTES = re.compile(r'\bcoalesce\s*\(\s*$', re.I)
NULO_DEPOIS = re.compile(r"\s*,\s*'[^']*'\s*\)")
ESCRITA = re.compile(r'(?:\bset|,)\s*$', re.I)
COLUNA = re.compile(r'(?<![\w.])(?:\w+\.)?(' + '|'.join(colunas) + r')\b', re.I)

achados = {}
for rel, caminho in checagem.fontes():
    nome = os.path.basename(caminho)
    if rel.startswith('platform/db/schema/') or nome == 'InstalacaoDemo.cpp' or rel == 'core/ComparacaoCodigos.h':
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = f.read()
    textos = textos_do(codigo)
    if not any(COLUNA.search(t) for _, t in textos):
        continue
    unidades = unidades_de_texto(codigo, textos)
    for u in unidades:
        chave, junto, linha_de = u.chave, u.junto, u.linha_de
        for m in COLUNA.finditer(junto):
            antes, depois = junto[:m.start()], junto[m.end():]
            # The column inside COALESCE(coluna, '...') is read as the column.
            nulo = NULO_DEPOIS.match(depois)
            if nulo and COALESCE_ANTES.search(antes):
                antes, depois = COALESCE_ANTES.sub('', antes), depois[nulo.end():]
            if REGRA_ANTES.search(antes) and REGRA_DEPOIS.match(depois):
                continue
            if ESCRITA.search(antes) and re.match(r'\s*=', depois):
                continue
            if COMPARADA[colunas[m.group(1).lower()]].match(depois) or CODIGO_ANTES.search(antes):
                achados.setdefault(rel, []).append((linha_de(m.start()), m.group(0)))

checagem.conferir(tabela, achados,
                  '%s comparado com um código fora da regra (core/ComparacaoCodigos.h: '
                  'codigoSql, codigoForaSql, codigoIgualAoParametroSql, statusSql, statusForaSql; '
                  'ou diga em STATUS por que não precisa)',
                  '%d comparações de código fora da regra, STATUS diz %d (linhas: %s)',
                  'STATUS nomeia %s, que não compara mais código fora da regra: tire a linha')
checagem.terminar('Código comparado fora da regra: veja as linhas acima.',
                  'Status e códigos de outro programa: comparados pela regra de core/ComparacaoCodigos.h ou ditos em STATUS.')
PY
