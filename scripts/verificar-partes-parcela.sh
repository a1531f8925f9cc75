#!/usr/bin/env bash
# Checks that an instalment's money columns are summed in one way.
#
# A part of an instalment (Parcela.vlValor, vlAcrescimo, vlDesconto,
# vlAmortizado) left NULL counts as zero: its balance and sums come from
# core/PartesParcela.h (parcela::saldo, parcela::parte, ...), never from
# arithmetic written in a query's text, where a missing COALESCE makes an
# instalment drop out of a list or a total.
#
# The texts ("..." literals) of each function of the product's .cpp and .h
# files are read joined in order (the texts outside any function of a file
# form one more unit). In a file whose texts name the table Parcela (FROM,
# JOIN or UPDATE), a column of Parcela written as an operand of + or - or
# inside SUM( — with or without COALESCE around it — is a breach:
# alias.column for each alias Parcela has in the file; the bare column in a
# unit that names Parcela without an alias or names no table at all. Other
# tables' columns of the same names (L.vlValor of Lancto) are not Parcela's.
# Columns only read or compared are not counted.
#
# In the same files, an ORDER BY naming dtVencimento (alias.dtVencimento or
# the bare column) in a query's text is a breach too: instalments go by due
# date through parcela::ordemDoVencimento, which puts one without a due date
# after the dated ones on every engine (SQLite sorts a NULL first,
# PostgreSQL last; lists, what a settlement pays first and the order the
# rows are locked in would differ by server). The ORDER BY runs from its
# keywords to the next SELECT, FROM, WHERE, LIMIT, FOR, UNION, a text that
# starts another statement, a closing parenthesis of a subquery or a text
# of one bare word (a field read by name).
#
# Prints one line per breach (file:line: what) and exits 1 when there is one.
# tests/, bench/ and the schema's migrations and demo data are not checked.
# Usage: scripts/verificar-partes-parcela.sh [source folder]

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
COLUNAS = r'(?:vlValor|vlAcrescimo|vlDesconto|vlAmortizado)'

TABELA = re.compile(r'\b(?:from|join|update)\s+Parcela\b(?:\s+(?:as\s+)?([A-Za-z_]\w*))?', re.I)
NAO_ALIAS = {'where', 'inner', 'left', 'right', 'join', 'on', 'set', 'order', 'group', 'with', 'outer', 'cross', 'full'}
NULO = r'(?:COALESCE|IFNULL|ISNULL)\s*\(\s*'

for rel, caminho in checagem.fontes():
    nome = os.path.basename(caminho)
    if rel.startswith('platform/db/schema/') or nome == 'InstalacaoDemo.cpp':
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = f.read()
    textos = textos_do(codigo)
    if not any(re.search(r'\bParcela\b', t, re.I) for _, t in textos):
        continue
    unidades = unidades_de_texto(codigo, textos)
    # The aliases Parcela has anywhere in the file (a query's text is
    # often built from constants and functions' texts together).
    aliases, sem_alias_em = set(), set()
    for u in unidades:
        chave = u.chave
        for _, t in u.partes:
            for m in TABELA.finditer(t):
                a = m.group(1)
                if a is None or a.lower() in NAO_ALIAS:
                    sem_alias_em.add(chave)
                else:
                    aliases.add(re.escape(a))
    for u in unidades:
        chave, junto, linha_de = u.chave, u.junto, u.linha_de
        refs = []
        if aliases:
            refs.append(r'\b(?:' + '|'.join(sorted(aliases)) + r')\.' + COLUNAS + r'\b')
        # Bare columns are Parcela's where this unit names Parcela
        # without an alias, or names no table at all (a piece of a
        # query kept apart, in a file that queries Parcela).
        if chave in sem_alias_em or not re.search(r'\b(?:from|join|update)\s', junto, re.I):
            refs.append(r'(?<![\w.])' + COLUNAS + r'\b')
        for ref in refs:
            for m in re.finditer(ref, junto):
                antes, depois = junto[:m.start()], junto[m.end():]
                if (re.search(r'(?:[-+]|\bsum\s*\()[(\s]*(?:' + NULO + r')?$', antes, re.I)
                        or re.match(r'(?:\s*,\s*0\s*\))?[)\s]*[-+]', depois)):
                    checagem.falha(rel, linha_de(m.start()),
                                   '%s somada à mão numa consulta de Parcela (use core/PartesParcela.h: a '
                                   'parte NULL conta como zero)' % m.group(0))
        # A text that is one bare word (a field read by name, a parameter)
        # is no part of a query: an ORDER BY ends before it.
        vistos = set()
        palavras = [inicio for (inicio, _), (_, t) in zip(u.inicios, u.partes) if re.fullmatch(r'\s*\w+\s*', t)]
        for m in re.finditer(r'\border\s+by\b', junto, re.I):
            fim, nivel = next((i for i in palavras if i >= m.end()), len(junto)), 0
            for k in range(m.end(), fim):
                ch = junto[k]
                if ch == '(':
                    nivel += 1
                elif ch == ')':
                    if nivel == 0:
                        fim = k
                        break
                    nivel -= 1
                elif nivel == 0 and re.match(r'(?<!\w)(?:select|insert|update|delete|from|where|limit|for|union|'
                                             r'having|group|offset|fetch)\b', junto[k:k + 8], re.I) \
                        and (k == 0 or not (junto[k - 1].isalnum() or junto[k - 1] in '_.')):
                    fim = k
                    break
            for c in re.finditer(r'(?<![\w])(?:[A-Za-z_]\w*\.)?dtVencimento\b', junto[m.end():fim]):
                if (linha_de(m.end() + c.start()), c.group(0)) in vistos:
                    continue
                vistos.add((linha_de(m.end() + c.start()), c.group(0)))
                checagem.falha(rel, linha_de(m.end() + c.start()),
                               '%s na ordem de uma consulta de Parcela (use parcela::ordemDoVencimento: a '
                               'parcela sem vencimento depois das datadas em todo motor)' % c.group(0))
checagem.terminar('Parte de parcela somada à mão ou vencimento ordenado à mão: veja as linhas acima.',
                  'Partes das parcelas: toda soma e toda ordem por vencimento passam por core/PartesParcela.h.')
PY
