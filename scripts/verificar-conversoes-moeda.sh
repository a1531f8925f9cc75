#!/usr/bin/env bash
# Checks that money stays on the exact decimal, with two tables below.
#
# CONVERSOES: every place the program's code turns a Currency into a binary
# number (`paraDouble()`, `paraExtended()`), with how many such calls the file
# holds and why each stays.
#
# DECLARACOES: money that never was a Currency. Every declaration of a
# double, long double, float or qreal (a field, a getter, a parameter, a
# local, a container of them) whose name says money: its first word, after a
# member prefix (F, _, m_, fs) and a leading nr/get/retornar/calcular/ler/
# obter/definir/set, is one of MONEY_WORDS below (vlPreco, FvlValor,
# precoUnitario, getValorCreditos, nrCustoFixo, totalNF, descontoVista …).
# A name led by a rate or quantity word (percentual, aliquota, taxa, fator,
# quantidade, peso, pDesconto …) does not count; a money-led name that holds a
# rate or a quantity anyway (descontoPercentual, limiteDesconto) is counted
# and its line says so.
#
# In both tables a file with more sites than its line allows, or with sites
# and no line, fails with the sites listed (file:line); a line that allows
# more than its file holds fails too (lower it), so the tables only ever
# shrink. Comments and texts do not count.
#
# The reasons name what keeps the double: a rate, a percentage or a quantity
# under a money word; a rule computed on a floating-point number; an
# interface outside the program (a vendor library, a report engine, a file or
# field of another system); a number helper not used for money; or a record
# still held as a double (turn it into a Currency and lower its line).
#
# Prints one line per breach and exits 1 when there is one. tests/ and
# bench/ are not checked.
# Usage: scripts/verificar-conversoes-moeda.sh [source folder]

# File, the number of conversions it may hold, why.
: <<'CONVERSOES'
customers/JurosParcelas.cpp                1  the daily interest rate is a rate (a number), read from a MONEY column
customers/ReceberCartao.cpp                1  the card fee rate is a rate (a number) returned to the card settlement
fiscal/TotaisEditaveisNFe.cpp              1  the weight split writes each line's weight, a quantity, back to the item's double
fiscal/item/ImpostosItem.cpp               2  a discount rate of more than four decimals is applied in extended precision; the purchase ICMS rate is kept in a MONEY column and applied as a rate (a number)
fiscal/item/RegrasItem.cpp                1  the wholesale quantity threshold compares a quantity (a number)
payment/ClassesPagamento.cpp               1  the store-credit instalment split is a division by a count in extended precision (its written rule), rounded back at once
payment/FrmDesconto.cpp                    2  the surcharge's undo rate and the new total's percentage handed to the permission check (numbers, exact to four places)
payment/FrmPagamento.cpp                   1  a surcharge undone with its percentage (a number, exact to four places)
platform/db/Dialeto.cpp                    1  SQLite keeps its NUMERIC columns as REAL, so its money parameters go as doubles; PostgreSQL and SQL Server bind the exact text
platform/money/Currency.h                  3  the type's own products and quotients with a floating-point factor (a rate, a percentage), rounded back to the ten-thousandth at once
sale/screen/Descontos.cpp                  5  percentages (numbers) worked out from amounts; the payment screen's percentage (exact to four places) becomes the items' rate
sale/screen/Fidelidade.cpp                 2  the prize's percentage is a number for the discount field and the totals
sale/screen/FrmPrincipalFechamento.cpp     6  the prize's and the customer's discount become the document's percentage, a number (the items are priced with it and the spread makes them exact)
sale/screen/FrmPrincipalPrevenda.cpp       3  an imported order's or coupon's discount percentage worked out in long double (a number)
CONVERSOES

# File, the number of money-named double declarations it may hold, why.
: <<'DECLARACOES'
core/Aliquota.h                            4  vlValor and vlAliquotaReduzida are tax rates in percent (numbers)
core/Configuracoes.h                       1  descontoPermitido is the discount limit in percent (a number)
core/DOMCliente.h                          6  descontoPercentual, vlDescVista and vlDescPrazo are the customer's discount rates in percent (numbers)
core/DOMNcm.h                              2  vlTaxa is the NCM's approximate tax rate in percent (a number)
core/DOMPessoa.h                           2  vlComissao is the person's commission rate in percent (a number)
core/Funcoes.cpp                          12  number helpers (formatting, rounding, reading a text) for quantities, rates and measures; money goes through platform/money
core/Funcoes.h                             6  the same number helpers' declarations
core/Produto.h                            8  ValorMarkupA/ValorMarkupV are markups in percent; nrCustoFixo and nrFrete are percentages kept in FLOAT columns (rates)
customers/CadastroCliente.h                3  comissao, descontoVista and descontoPrazo are the record's rates in percent (numbers)
customers/Destinatario.cpp                 1  the CPF/CNPJ digits read as a number to refuse a non-number (not money)
devices/PdvBALClass.cpp                    1  the scale's reply read as a number (a weight)
devices/PdvBALClass.h                      1  the same reader's declaration
devices/uFuncoesECF.cpp                    3  the fiscal printer's ABNT rounding and its text of a binary number (the printer's interface); the Z reduction's value of the printer
devices/uFuncoesECF.h                      2  the same functions' declarations
fiscal/TotaisNF.h                          1  the group's commission rate (a number)
fiscal/item/ImpostosItem.cpp               1  acrescimo is the surcharge rate in percent (a number)
fiscal/item/ImpostosItem.h                 3  round2/arredondarSimples of the rules computed on a binary number; acrescimo is a rate (a number)
fiscal/item/RegrasItem.cpp                2  the stock check's total is a quantity; a price text read as a number only for its sign
fiscal/item/TabelasFiscais.h               1  creditoSN_ holds the Simples credit rates (numbers)
payment/ClassesPagamento.cpp               2  arredondarParaMoeda/arredondarDuasCasasPar turn a quotient into a Currency at once
payment/ClassesPagamento.h                 2  the same functions' declarations
payment/FrmDesconto.cpp                    1  limiteDesconto is the discount limit in percent (a number)
payment/FrmPagamento.cpp                   1  acrescimo is the surcharge rate in percent (a number)
payment/FrmPagamento.h                     2  acrescimo is the surcharge rate in percent (a number)
payment/RegraDesconto.h                    1  limiteDesconto is the discount limit in percent (a number)
platform/db/Query.h                        1  binding a double parameter (the driver's interface), not for money
platform/money/Currency.cpp                4  the type's own conversions from a binary number
platform/money/Currency.h                  4  the type's own conversions from a binary number
platform/money/TextoDecimal.cpp            2  the number helpers for a binary number (quantities, rates), not for money
platform/money/TextoDecimal.h              2  the same helpers' declarations
platform/report/Relatorio.cpp              1  the report engine formats a number field by its mask (the engine's interface)
platform/report/Relatorio.h                1  the same function's declaration
printing/ComprovanteVenda.cpp              1  numero00 formats a quantity or a percentage with two places
printing/DanfeXml.h                        1  totalPaginasDanfe is a count of pages
printing/ReimpressaoPedido.cpp             1  numero00 formats a quantity with two places
sale/dialogs/FrmEditarItem.h               1  lerValor reads a field as a number
sale/dialogs/FrmQuantidade.cpp             1  valor is the typed quantity
sale/dialogs/FrmSelecionarLote.cpp         1  valor is the typed batch quantity
sale/items/ConsultaProduto.cpp            2  the scale label's weight or value read as a number to become a quantity
sale/items/ConsultaProduto.h              1  the same function's declaration
sale/items/LoteValidade.cpp                5  batch quantities and balances (numbers)
sale/nfe/FrmDestinatario.cpp               1  desconto is the NF-e tab's discount percentage (a number)
sale/screen/Descontos.cpp                  1  limite is the discount limit in percent (a number)
sale/screen/Descontos.h                    1  limiteDesconto is the limit in percent (a number)
sale/screen/FrmPrincipal.h                 2  the group's commission rate; the percentage check's unused argument
sale/screen/FrmPrincipalDestinatario.cpp   1  the subtotal display read as a number only to see whether it is zero
sale/screen/FrmPrincipalFechamento.cpp     3  the prize's and the customer's discount become the document's percentage, a number
sale/screen/FrmPrincipalItens.cpp          1  the fiscal printer's line total cut to two places (the printer's rule)
sale/screen/FrmPrincipalOpcoesNFe.cpp      1  desconto is the NF-e tab's discount percentage (a number)
sale/screen/FrmPrincipalPortas.cpp         2  acrescimo is the surcharge rate; limiteDesconto is the limit in percent (numbers)
sale/screen/FrmPrincipalPrevenda.cpp       1  the base of a pre-sale's discount percentage (a number)
DECLARACOES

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

# --- The tables: table -> file -> (script line, allowed, reason).
tabelas = {nome: checagem.tabela(nome, 1, formato='file, count, reason') for nome in ('CONVERSOES', 'DECLARACOES')}

# --- The code without comments and texts (their line breaks kept).
from fontes_cpp import sem_comentarios_e_textos

CONVERSAO = re.compile(r'\bpara(?:Double|Extended)\s*\(')

# A double-typed declaration: the type, maybe closing a template's arguments
# (QList<double> valores), then qualifiers and the declared name.
DECLARACAO = re.compile(r'\b(?:long\s+double|double|float|qreal)\b(\s*>)?(?:\s|\bconst\b|&|\*)+'
                        r'([A-Za-z_]\w*)\s*(?=[;,=)(\[{:])')
MONEY_WORDS = ('vl vlr valor valores preco precos preço preços total totais subtotal subtotais desconto '
               'descontos acrescimo acrescimos troco saldo custo custos frete fretes seguro dinheiro juros '
               'parcela parcelas limite credito creditos debito debitos base comissao liquido bruto despesa '
               'despesas tarifa tarifas pago entrada montante gorjeta gorjetas couvert').split()
# A fee is money although a rate shares its word: taxa (or tx) followed by
# what is paid for (taxaEntrega, txServico, taxaDeEntrega) is counted, while
# taxaJuros, taxaCartao or taxa alone stay a rate.
FEES = 'entrega servico serviço couvert frete embalagem'.split()
# The NF-e's own names of its amounts (vProd, vFrete, vDesc, vNF, vBC, vICMS,
# vUnCom …), as the documents' fields and tags write them.
NFE_VALORES = ('Prod Frete Seg Desc Outro NF BC ICMS ST FCP IPI PIS COFINS ISS TotTrib Trib Pag Troco '
               'UnCom UnTrib Unid Item Liq Serv Tot').split()
def _palavras(lista):
    return '|'.join('[%s%s]%s' % (p[0].upper(), p[0], p[1:]) for p in lista)
NOME_DE_DINHEIRO = re.compile(
    r'^(?:_+|m_|F|fs)?(?:nr|get|retornar|calcular|ler|obter|definir|set)?(?:'
    + _palavras(MONEY_WORDS)
    + r'|(?:[Tt]axa|[Tt]x)(?:De|Da|Do)?(?:' + '|'.join(p.capitalize() for p in FEES) + r')'
    + r'|v(?:' + '|'.join(NFE_VALORES) + r')'
    + r')(?=[A-Z_0-9]|$)')
ESPECIFICADORES = re.compile(r'(?:\b(?:static|const|constexpr|mutable|inline|volatile|extern|thread_local)\b\s*)*$')

def linha_de(codigo, pos):
    return codigo.count('\n', 0, pos) + 1

def declaracoes(codigo):
    """(line, name) of each declared double, the further declarators of one
    statement (double a = 0, b = 0;) included."""
    for m in DECLARACAO.finditer(codigo):
        yield linha_de(codigo, m.start(2)), m.group(2)
        if m.group(1):
            continue
        antes = ESPECIFICADORES.sub('', codigo[max(0, m.start() - 120):m.start()].rstrip()).rstrip()
        if antes and antes[-1] not in ';{}:':
            continue           # a parameter, a cast, a template argument: one name
        if codigo[m.end(2):].lstrip().startswith('('):
            continue           # a function
        i, fundo, n = m.end(2), 0, len(codigo)
        while i < n:
            c = codigo[i]
            if c in '([{':
                fundo += 1
            elif c in ')]}':
                fundo -= 1
                if fundo < 0:
                    break
            elif fundo == 0 and c == ';':
                break
            elif fundo == 0 and c == ',':
                outro = re.match(r'\s*[&*]*\s*([A-Za-z_]\w*)', codigo[i + 1:i + 200])
                if outro:
                    yield linha_de(codigo, i + 1 + outro.start(1)), outro.group(1)
            i += 1

achadas = {'CONVERSOES': {}, 'DECLARACOES': {}}   # table -> file -> [(line, name)]
for rel, caminho in checagem.fontes():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        codigo = sem_comentarios_e_textos(f.read())
    conversoes = [(linha_de(codigo, m.start()), '') for m in CONVERSAO.finditer(codigo)
                  # the definitions in the type itself are not conversions
                  if not re.search(r'(double|long double)\s+$', codigo[max(0, m.start() - 20):m.start()])]
    if conversoes:
        achadas['CONVERSOES'][rel] = conversoes
    dinheiro = [(l, d) for l, d in declaracoes(codigo) if NOME_DE_DINHEIRO.match(d)]
    if dinheiro:
        achadas['DECLARACOES'][rel] = dinheiro

TEXTOS = {   # table -> (what a site is, plural, the mend, the way out)
    'CONVERSOES': ('Currency turned into a double', 'conversions', 'keep the exact decimal',
                   'or list the file with its reason'),
    'DECLARACOES': ('money-named double declared', 'money-named doubles', 'hold it as a Currency',
                    'or list the file with its reason; a rate or a quantity: name it so'),
}
for qual in ('CONVERSOES', 'DECLARACOES'):
    tabela, (oque, plural, conserto, saida) = tabelas[qual], TEXTOS[qual]
    for arquivo, sitios in sorted(achadas[qual].items()):
        if arquivo not in tabela:
            for l, d in sitios:
                falha(arquivo, l, '%s%s, not in the table %sof %s (%s, %s)' %
                      (oque, ' (%s)' % d if d else '', '' if qual == 'CONVERSOES' else qual + ' ',
                       nome_script, conserto, saida))
            continue
        n, permitidas, _ = tabela[arquivo]
        if len(sitios) > permitidas:
            for l, d in sitios:
                falha(arquivo, l, '%s%s: %d in the file where the table allows %d (%s)' %
                      (oque, ' (%s)' % d if d else '', len(sitios), permitidas, conserto))
    for arquivo, (n, permitidas, _) in sorted(tabela.items(), key=lambda e: e[1][0]):
        tem = len(achadas[qual].get(arquivo, ()))
        if tem < permitidas:
            falha(nome_script, n, '%s holds %d %s where the table allows %d (lower it%s)' %
                  (arquivo, tem, plural, permitidas, ' or remove the line' if tem == 0 else ''))

total = sum(len(v) for v in achadas['CONVERSOES'].values())
declarados = sum(len(v) for v in achadas['DECLARACOES'].values())
checagem.terminar('Dinheiro em double fora das tabelas: veja as linhas acima.',
                  'Conversões de Currency em double: %d, em %d arquivos; doubles com nome de dinheiro: %d, em %d '
                  'arquivos; todos nas tabelas.' % (total, len(achadas['CONVERSOES']), declarados,
                                                   len(achadas['DECLARACOES'])))
PY
