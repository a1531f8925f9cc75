#!/usr/bin/env bash
# Checks that money stays on the exact decimal: every place the program's
# code turns a Currency into a binary number (`paraDouble()`,
# `paraExtended()`) is listed in the table below with how many such calls the
# file holds and why each stays. A file with more calls than its line allows,
# or with calls and no line, fails with the calls listed (file:line); a line
# that allows more than its file holds fails too (lower it), so the table
# only ever shrinks. Comments and texts do not count.
#
# The reasons name the rule that keeps the double: a rule of a Part computed
# on a floating-point number, an interface outside the program (a vendor
# library, a report engine, a field of another system), or a field of the
# sale's records still held as a double.
#
# Prints one line per breach and exits 1 when there is one. tests/ and
# bench/ are not checked.
# Usage: scripts/verificar-conversoes-moeda.sh [source folder]

# File, the number of conversions it may hold, why.
: <<'CONVERSOES'
customers/JurosParcelas.cpp                1  the daily interest rate is a rate (a number), read from a MONEY column
customers/ReceberCartao.cpp                1  the card fee rate is a rate (a number) returned to the card settlement
fiscal/DestinatarioNFe.cpp                 1  a source document's total is its quantity times its value in extended precision (the Part's rule)
fiscal/TotaisEditaveisNFe.cpp              1  the weight split writes each line's weight, a quantity, back to the item's double
fiscal/item/ImpostosItem.cpp               2  a discount rate of more than four decimals is applied in extended precision; the purchase ICMS rate is kept in a MONEY column and applied as a rate (a number)
fiscal/item/RegrasItem.cpp                 1  the wholesale quantity threshold compares a quantity (a number)
payment/ClassesPagamento.cpp               3  the instalment split and the discount percentage are divisions by a count or a base, rounded back at once
payment/DialogoTender.cpp                  1  a tender's edit shows its amount without trailing zeros (floatParaTexto)
payment/FrmDesconto.cpp                    7  the discount dialogs' percentages (numbers) worked out from amounts, and the surcharge's undo factor
payment/FrmPagamento.cpp                   5  the items are priced again with a percentage (a number); the change component takes a double
payment/FrmPagamentoCartao.cpp             4  the card dialog's edit shows the amount left without trailing zeros
payment/TefBanese.cpp                      1  the Banese request writes the amount through its numeric field
payment/TefDial.cpp                        1  the TEF Dial request file writes the amount through its numeric field
payment/TransacaoCartao.cpp                4  the card instalment split and fee are divisions and rates rounded back at once; the card request writes a number
platform/db/Dialeto.cpp                    1  SQL Server's driver binds MONEY parameters as doubles (external interface); the other engines bind the exact text
platform/money/Currency.h                  5  the type's own products and quotients with a floating-point factor (a rate, a percentage), rounded back to the ten-thousandth at once
sale/screen/Descontos.cpp                  5  percentages (numbers) worked out from amounts; the permission check's interface takes the discount as a double
sale/screen/Fidelidade.cpp                 2  the prize's percentage is a number for the discount field and the totals
sale/screen/FrmPrincipalCredito.cpp        1  the credit release's interface (usuarioSemRestrincoesFinanceiras) takes the amount as a double
sale/screen/FrmPrincipalDescontos.cpp      1  the discount dialog of the sale tab starts from the discount as a number of its edit field
sale/screen/FrmPrincipalFechamento.cpp     6  the prize's and the customer's discount become the document's percentage, a number (the items are priced with it and the spread makes them exact)
sale/screen/FrmPrincipalNFe.cpp            1  the NF-e tab's pre-sale value comes from a typed double less the delivery fee
sale/screen/FrmPrincipalPrevenda.cpp       8  the pre-sale's per-unit discount and percentage, numbers of the pre-sale rules; the pre-sale value given to the release check and a customer return's value (doubles of their interfaces)
sale/store/EspelhoVenda.cpp                1  the mirror file writes numbers by floatParaTexto (the file's format)
sale/store/GravacaoVenda.cpp               2  the credit settlement's interface (TLiquidacaoCredito) takes doubles
CONVERSOES

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys

raiz, script = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
nome_script = os.path.relpath(script, raiz)
if nome_script.startswith('..'):
    nome_script = script
PASTAS = ('platform', 'core', 'devices', 'fiscal', 'payment', 'printing', 'customers', 'sale', 'startup', 'app')

falhas = []
def falha(arquivo, linha, texto):
    falhas.append((arquivo, linha, texto))

# --- The table, read from the script itself (so a breach can name its line).
tabela = {}          # file -> (script line, allowed, reason)
with open(script, encoding='utf-8') as f:
    dentro = False
    for n, linha in enumerate(f, 1):
        if not dentro and re.match(r"^: <<'CONVERSOES'\s*$", linha):
            dentro = True
        elif dentro and linha.rstrip('\n') == 'CONVERSOES':
            dentro = False
        elif dentro and linha.strip() and not linha.lstrip().startswith('#'):
            campos = linha.split(None, 2)
            if len(campos) < 2 or not campos[1].isdigit():
                falha(nome_script, n, 'line of the table not understood (file, count, reason)')
            elif len(campos) < 3:
                falha(nome_script, n, campos[0] + ' without a reason (write one line)')
            elif campos[0] in tabela:
                falha(nome_script, n, campos[0] + ' listed twice')
            else:
                tabela[campos[0]] = (n, int(campos[1]), campos[2].strip())

# --- The code without comments and texts (their line breaks kept).
def sem_comentarios_e_textos(texto):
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
        elif c == 'R' and texto.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', texto[i:])
            if not m:
                saida.append(c); i += 1; continue
            fim = texto.find(')' + m.group(1) + '"', i)
            fim = n if fim < 0 else fim + len(m.group(1)) + 2
            saida.append('""' + '\n' * texto.count('\n', i, fim))
            i = fim
        elif c in '"\'':
            j = i + 1
            while j < n and texto[j] != c and texto[j] != '\n':
                j += 2 if texto[j] == '\\' else 1
            saida.append(c + c)
            i = j + 1
        else:
            saida.append(c); i += 1
    return ''.join(saida)

CONVERSAO = re.compile(r'\bpara(?:Double|Extended)\s*\(')
achadas = {}         # file -> [line]
for pasta in PASTAS:
    for base, dirs, nomes in os.walk(os.path.join(raiz, pasta)):
        dirs.sort()
        for nome in sorted(nomes):
            if not nome.endswith(('.cpp', '.h')):
                continue
            caminho = os.path.join(base, nome)
            rel = os.path.relpath(caminho, raiz).replace(os.sep, '/')
            with open(caminho, encoding='utf-8', errors='replace') as f:
                codigo = sem_comentarios_e_textos(f.read())
            linhas = [codigo.count('\n', 0, m.start()) + 1 for m in CONVERSAO.finditer(codigo)
                      # the definitions in the type itself are not conversions
                      if not re.search(r'(double|long double)\s+$', codigo[max(0, m.start() - 20):m.start()])]
            if linhas:
                achadas[rel] = linhas

for arquivo, linhas in sorted(achadas.items()):
    if arquivo not in tabela:
        for l in linhas:
            falha(arquivo, l, 'Currency turned into a double, not in the table of %s (keep the exact decimal, '
                              'or list the file with its reason)' % nome_script)
        continue
    n, permitidas, _ = tabela[arquivo]
    if len(linhas) > permitidas:
        for l in linhas:
            falha(arquivo, l, 'Currency turned into a double: %d in the file where the table allows %d '
                              '(keep the exact decimal)' % (len(linhas), permitidas))
for arquivo, (n, permitidas, _) in sorted(tabela.items(), key=lambda e: e[1][0]):
    tem = len(achadas.get(arquivo, ()))
    if tem < permitidas:
        falha(nome_script, n, '%s holds %d conversions where the table allows %d (lower it%s)' %
              (arquivo, tem, permitidas, ' or remove the line' if tem == 0 else ''))

falhas.sort(key=lambda f: (f[0] != nome_script, f[0], f[1], f[2]))
for arquivo, linha, texto in falhas:
    print('%s:%d: %s' % (arquivo, linha, texto))
if falhas:
    sys.stdout.flush()
    print('Dinheiro convertido em double fora da tabela: veja as linhas acima.', file=sys.stderr)
    sys.exit(1)
total = sum(len(v) for v in achadas.values())
print('Conversões de Currency em double: %d, em %d arquivos, todas na tabela.' % (total, len(achadas)))
PY
