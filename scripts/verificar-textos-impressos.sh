#!/usr/bin/env bash
# Checks that every text handed to a printer that reads tags (our receipt
# printer component, "ELGINI9"/"SPOOLER"; the Epson and Daruma libraries)
# leaves only where the table below says. The sale's texts (names,
# descriptions, notes, typed texts, the operator's name) join a receipt only
# through vendor::textoLiteral in the receipt's tag language, so that a tag
# word in them prints as written; each function that hands a text to such a
# printer is listed with how many such calls it holds and the test that
# prints its sale texts holding tag words and compares the printer's bytes
# (or "-" and why it prints no sale text). A function with more calls than
# its line allows, or with calls and no line, fails with the calls listed
# (file:line); a line that allows more than its function holds fails too
# (lower it); a line naming a test that tests/ does not hold fails. Comments
# and texts do not count.
#
# The printing calls: imprimirComponente, imprimirComponenteNaPorta,
# imprimirEpson, imprimirDaruma, ImprimeTextoTag,
# iImprimirTexto_DUAL_DarumaFramework, the component's Imprimir and its
# Buffer filled. The libraries themselves (devices/vendor/) and the
# component and its drivers (devices/Pdv*) are not checked, nor tests/ and
# bench/.
#
# Prints one line per breach and exits 1 when there is one.
# Usage: scripts/verificar-textos-impressos.sh [source folder]

# File, function, the number of calls it may hold, the test, why.
: <<'IMPRESSOES'
devices/ImpressaoComprovantes.cpp imprimirComponenteNaPorta 1 -                                                                  the layer: the text its caller built, passed on
devices/ImpressaoComprovantes.cpp imprimirDaruma            1 -                                                                  the layer: the text its caller built, passed on
devices/ImpressaoComprovantes.cpp imprimirEpson             1 -                                                                  the layer: the text its caller built, passed on
devices/ImpressaoComprovantes.cpp imprimirComponente        2 -                                                                  the layer: the text its caller built, put in the buffer and printed
devices/uFuncoesECF.cpp           executarGaveta            2 -                                                                  the drawer tag alone
payment/ComprovanteTef.cpp        imprimirNaImpressoraDeRecibos 4 -                                                                  the card voucher as the acquirer wrote it, its lines meant for the printer (no text of the sale)
printing/ComprovantePagamento.cpp impressaoRecibo           1 ComprovantePagamento.NomeDoClienteComPalavrasDeTagSaiComoEscrito   every line literal in the component's tags
printing/ComprovanteCaixa.cpp     imprimir40Colunas         6 ComprovanteCaixa.JustificativaEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos justification and operator literal in each language (the component's: ComprovanteCaixa.JustificativaEOperadorComPalavrasDeTagSaemComoEscritos)
printing/ReciboBaixa.cpp          imprimirRecibo40Colunas   2 ReciboBaixa.NomeEDocumentoComPalavrasDeTagSaemComoEscritos         the settlement's lines and the operator literal in the component's tags
printing/ComprovanteTroca.cpp     impressaoCupomTroca       3 ComprovanteTroca.DescricaoEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos the item's description and the operator literal in each language (the component's: ComprovanteTroca.DescricaoEOperadorComPalavrasDeTagSaemComoEscritos)
printing/ComprovanteVenda.cpp     imprimirPorModelo         2 ComprovanteVenda.TextosComPalavrasDeTagNaBibliotecaEpsonSaemComoEscritos every line but the rules and the shop's message literal (the component's: ComprovanteVenda.TextosComPalavrasDeTagSaemComoEscritos)
printing/ComprovanteCancelamento.cpp impressaoCancelamento  3 ComprovanteCancelamento.DescricaoEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos the items' lines and the operator literal in each language (the component's: ComprovanteCancelamento.DescricaoEOperadorComPalavrasDeTagSaemComoEscritos)
printing/MeiosPagamento.cpp       imprimirMeiosPagamento    5 -                                                                  totals per payment means, the filter's dates and the operator's code: no text of the sale
printing/ComprovanteFechamentoParcial.cpp imprimir          3 FechamentoParcial.OperadorComPalavrasDeTagSaiComoEscrito           the body's lines (the operator's name) literal in each language
printing/ReimpressaoPedido.cpp    imprimirCopiaReimpressao  1 ReimpressaoPedidoCopia.TextosComPalavrasDeTagSaemComoEscritos      the order's lines literal in the component's tags
IMPRESSOES

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem, PASTAS

checagem = Checagem(sys.argv)
raiz, nome_script, falha = checagem.raiz, checagem.nome_script, checagem.falha

# --- The table: (file, function) -> (script line, allowed, test, reason).
tabela = checagem.tabela('IMPRESSOES', 2, 1, formato='file, function, count, test, reason')

from fontes_cpp import funcoes, sem_comentarios_e_textos

# A text handed to a printer that reads tags.
IMPRESSAO = re.compile(r'(?<![\w])(?:imprimirComponente|imprimirComponenteNaPorta|imprimirEpson|imprimirDaruma'
                       r'|ImprimeTextoTag|iImprimirTexto_DUAL_DarumaFramework)\s*\('
                       r'|[.>]\s*Imprimir\s*\(|\bBuffer\s*\.\s*(?:setText|Add|AddStrings)\s*\(')

achadas = {}         # (file, function) -> [line]
for rel, caminho in checagem.fontes():
    if rel.startswith('devices/vendor/') or rel.startswith('devices/Pdv'):
        continue
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios_e_textos(f.read())
    trechos = funcoes(codigo)
    for m in IMPRESSAO.finditer(codigo):
        # a declaration or a definition is no call
        if re.search(r'\b(?:void|bool|int)\s+(?:\w+\s*::\s*)?$', codigo[max(0, m.start() - 40):m.start()]):
            continue
        linha = codigo.count('\n', 0, m.start()) + 1
        funcao = next((t[2] for t in trechos if t[0] <= m.start() <= t[1]), '(fora de função)')
        achadas.setdefault((rel, funcao), []).append(linha)

# --- The tests the table names.
testes = set()
for base, dirs, nomes in os.walk(os.path.join(raiz, 'tests')):
    for nome in nomes:
        if nome.endswith(('.cpp', '.h')):
            with open(os.path.join(base, nome), encoding='utf-8', errors='replace') as f:
                for m in re.finditer(r'\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)', f.read()):
                    testes.add(m.group(1) + '.' + m.group(2))

for chave, linhas in sorted(achadas.items()):
    arquivo, funcao = chave
    if chave not in tabela:
        for l in linhas:
            falha(arquivo, l, 'a text handed to a printer that reads tags in %s, which is not in the table of %s '
                              '(pass the sale\'s texts through vendor::textoLiteral in the receipt\'s tag language '
                              'and list the function with the test printing them holding tag words)' % (funcao, nome_script))
        continue
    n, permitidas, _, _ = tabela[chave]
    if len(linhas) > permitidas:
        for l in linhas:
            falha(arquivo, l, 'a text handed to a printer that reads tags: %d in %s where the table allows %d (its '
                              'sale texts through vendor::textoLiteral, and a test row for them)' % (len(linhas), funcao, permitidas))
for (arquivo, funcao), (n, permitidas, teste, _) in sorted(tabela.items(), key=lambda e: e[1][0]):
    tem = len(achadas.get((arquivo, funcao), ()))
    if tem < permitidas:
        falha(nome_script, n, '%s %s holds %d calls where the table allows %d (lower it%s)' %
              (arquivo, funcao, tem, permitidas, ' or remove the line' if tem == 0 else ''))
    if teste != '-' and teste not in testes:
        falha(nome_script, n, '%s %s names the test %s, which tests/ does not hold' % (arquivo, funcao, teste))

total = sum(len(v) for v in achadas.values())
checagem.terminar('Texto entregue a uma impressora de tags fora da tabela: veja as linhas acima.',
                  'Textos entregues às impressoras de tags: %d, em %d funções, todas na tabela.'
                  % (total, len(achadas)))
PY
