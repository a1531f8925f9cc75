#!/usr/bin/env bash
# Checks that the code's dependencies run one way, by the tables below.
#
# Every source file (.cpp, .h) under the folders of ORDEM belongs to the
# longest folder of the table that is a prefix of its path, and may include
# headers of its own level or lower: folders sharing a level form one room
# and may include each other. An include counts whether written "a/b.h"
# (relative to the including file's folder when that file exists, else to the
# source root; ../ and ./ resolved) or <a/b.h> (a project header when the
# path exists under the root, else a system header). A header's own includes
# are followed, so a file also breaks the order when a header it reaches
# through other headers sits above it; the chain is listed.
# INTERNOS names headers only some folders may reach, even through other
# headers; PRINCIPAL names the folders whose code may use the global sale
# screen `Principal` (or `::Principal`; comments and texts do not count).
# ISENCOES excuses one rule (ordem, interno, Principal, pasta) in one file;
# each needs a one-line reason, and one that no longer excuses anything
# fails too.
#
# Prints one line per breach (file:line: what (why)) and exits 1 when there
# is one. tests/ and bench/ are not checked.
# Usage: scripts/verificar-dependencias.sh [source folder]

# The order, bottom up: level, folder(s), why it sits there.
: <<'ORDEM'
 0  platform/        engines and the plumbing of devices: database, files, money, ports, report engine, widgets
 1  core/            the records, data access and routines every subsystem shares
 2  devices/         printers, scale, turnstile and fiscal printer: bytes to the hardware, nothing of a sale
 3  fiscal/item/     the item's CFOP, CST and taxes: rules on values, no tender, no screen
 4  fiscal/          the note's totals, the NF-e/NFC-e documents, their forms and the correction letter's page
 5  payment/         tenders, TEF, the till's cash and the settlement with customer credit, below the receipts that print them
 6  printing/        receipts and reports: print what payment/ and fiscal/ computed
 7  customers/       customers, their receivables and settlements, on payment's tenders and printing's receipts
 8  sale/items/      looking up and building a sale's item: product query, lots
 9  sale/imports/    bringing pre-sales, orders and comandas into a sale
10  sale/store/      storing the launch, its numbers and the mirrors of the sale in progress
11  sale/screen/ sale/dialogs/ sale/nfe/   the sale screen (one room): TPrincipal, its parts, and the dialogs and NF-e forms that work on it
12  startup/         splash, login and shift start: they build the sale screen
13  app/             main.cpp: options and the application object
ORDEM

# Headers only some folders may reach, directly or through other headers:
# header, the folders that may reach it, why.
: <<'INTERNOS'
sale/screen/FrmPrincipalInterno.h   sale/screen/ sale/dialogs/ sale/nfe/   the inside of TPrincipal, split over its files; no one else works on its members
sale/screen/FrmPrincipal.h          sale/screen/ sale/dialogs/ sale/nfe/ startup/ app/   the sale screen itself: the others reach it through an interface declared below them
INTERNOS

# The folders whose code may use the global `Principal`, and why.
: <<'PRINCIPAL'
sale/screen/ sale/dialogs/ sale/nfe/ startup/ app/   the screen works on itself; startup/ and app/ build it. The others get what they need through an interface it installs
PRINCIPAL

# Exemptions: file, rule (ordem, interno, Principal, pasta), why.
: <<'ISENCOES'
ISENCOES

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" "${BASH_SOURCE[0]}" <<'PY'
import os, re, sys
from collections import deque

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[2])))
from checagem import Checagem

checagem = Checagem(sys.argv)
raiz, nome_script, falha = checagem.raiz, checagem.nome_script, checagem.falha

def pastas_e_razao(campos):
    """Leading tokens ending in '/' are folders; the rest is the reason."""
    pastas = []
    for i, c in enumerate(campos):
        if not c.endswith('/'):
            return pastas, ' '.join(campos[i:])
        pastas.append(c)
    return pastas, ''

blocos = {nome: [(n, linha.split()) for n, linha in linhas] for nome, linhas in checagem.blocos.items()}
nivel_da_pasta, razao_da_pasta = {}, {}
for n, campos in blocos.get('ORDEM', []):
    pastas, razao = pastas_e_razao(campos[1:])
    if not campos[0].isdigit() or not pastas:
        falha(nome_script, n, 'line of the order not understood (level, folder/, reason)')
        continue
    if not razao:
        falha(nome_script, n, 'folder of the order without a reason (write one line)')
    for p in pastas:
        if p in nivel_da_pasta:
            falha(nome_script, n, p + ' placed twice in the order')
        nivel_da_pasta[p] = int(campos[0])
        razao_da_pasta[p] = razao

internos = {}        # header -> (folders, reason)
for n, campos in blocos.get('INTERNOS', []):
    pastas, razao = pastas_e_razao(campos[1:])
    if not razao:
        falha(nome_script, n, 'internal header ' + campos[0] + ' without a reason (write one line)')
    if not os.path.isfile(os.path.join(raiz, campos[0])):
        falha(nome_script, n, 'internal header ' + campos[0] + ' not found (mend the table)')
    internos[campos[0]] = (pastas, razao)

pastas_principal, razao_principal = [], ''
for n, campos in blocos.get('PRINCIPAL', []):
    pastas_principal, razao_principal = pastas_e_razao(campos)
    if not razao_principal:
        falha(nome_script, n, 'folders of Principal without a reason (write one line)')

REGRAS = ('ordem', 'interno', 'Principal', 'pasta')
isencoes = {}        # (file, rule) -> [script line, used]
for n, campos in blocos.get('ISENCOES', []):
    if len(campos) < 2 or campos[1] not in REGRAS:
        falha(nome_script, n, 'exemption not understood (file, rule: ' + ', '.join(REGRAS) + ', reason)')
    elif len(campos) < 3:
        falha(nome_script, n, 'exemption "%s %s" without a reason (write one line or remove it)' % (campos[0], campos[1]))
    else:
        isencoes[(campos[0], campos[1])] = [n, False]

def isento(arquivo, regra):
    e = isencoes.get((arquivo, regra))
    if e:
        e[1] = True
        return True
    return False

# --- The files: every source under the top folders of the order.
pastas_ordem = sorted(nivel_da_pasta, key=len, reverse=True)

def pasta_de(caminho):
    for p in pastas_ordem:
        if caminho.startswith(p):
            return p
    return None

EXTENSOES = ('.cpp', '.h', '.hpp', '.cc', '.cxx', '.hh', '.inl', '.ipp', '.tpp')
topos = sorted({p.split('/')[0] for p in nivel_da_pasta})
arquivos = [rel for rel, _ in checagem.fontes(topos, EXTENSOES)]
conjunto = set(arquivos)

# --- Reading a file: comments cut (texts kept for the includes; texts cut
# too for the search of Principal), line breaks kept.
LEXICO = re.compile(r'''
    (?P<linha>//[^\n]*)
  | (?P<bloco>/\*.*?(?:\*/|\Z))
  | (?P<cru>(?<![A-Za-z0-9_])(?:u8|u|U|L)?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
  | (?P<texto>(?<![A-Za-z0-9_])(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<letra>(?<![A-Za-z0-9_])(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
''', re.S | re.X)

def so_quebras(s):
    return '\n' * s.count('\n')

def ler(arquivo):
    with open(os.path.join(raiz, arquivo), encoding='utf-8', errors='replace') as f:
        fonte = f.read()
    sem_comentarios, sem_textos, fim = [], [], 0
    for m in LEXICO.finditer(fonte):
        sem_comentarios.append(fonte[fim:m.start()])
        sem_textos.append(fonte[fim:m.start()])
        pedaco = m.group(0)
        if m.lastgroup in ('linha', 'bloco'):
            sem_comentarios.append(' ' + so_quebras(pedaco))
            sem_textos.append(' ' + so_quebras(pedaco))
        else:
            sem_comentarios.append(pedaco)
            sem_textos.append('""' + so_quebras(pedaco))
        fim = m.end()
    sem_comentarios.append(fonte[fim:])
    sem_textos.append(fonte[fim:])
    return ''.join(sem_comentarios), ''.join(sem_textos)

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)

def normalizar(caminho):
    n = os.path.normpath(caminho).replace(os.sep, '/')
    if n == '..' or n.startswith('../') or n.startswith('/'):
        return None
    return n

existe_cache = {}
def existe(caminho):
    if caminho not in existe_cache:
        existe_cache[caminho] = os.path.isfile(os.path.join(raiz, caminho))
    return existe_cache[caminho]

def resolver(arquivo, aspas, angulos):
    """The project file an include names, or None (a system header, or one
    outside the checked folders)."""
    candidatos = []
    if aspas is not None:
        candidatos.append(normalizar(os.path.join(os.path.dirname(arquivo), aspas)))
        candidatos.append(normalizar(aspas))
    else:
        candidatos.append(normalizar(angulos))
    for c in candidatos:
        if c and existe(c):
            return c if c in conjunto else None
    return None

inclusoes = {}       # file -> [(line, header)]
codigo = {}          # file -> text without comments and texts
for a in arquivos:
    sem_comentarios, sem_textos = ler(a)
    codigo[a] = sem_textos
    lista = []
    for m in INCLUDE.finditer(sem_comentarios):
        alvo = resolver(a, m.group(1), m.group(2))
        if alvo:
            lista.append((sem_comentarios.count('\n', 0, m.start()) + 1, alvo))
    inclusoes[a] = lista

def pode_alcancar(arquivo, permitidas):
    return any(arquivo.startswith(p) for p in permitidas)

def quebra(arquivo, nivel, cabecalho):
    """(rule, why) when the file may not reach the header, else None."""
    pasta_h = pasta_de(cabecalho)
    if nivel is not None and pasta_h is not None and nivel_da_pasta[pasta_h] > nivel:
        pasta_a = pasta_de(arquivo)
        return ('ordem', '%s at level %d sits above %s at level %d' %
                (pasta_h, nivel_da_pasta[pasta_h], pasta_a, nivel))
    if cabecalho in internos and not pode_alcancar(arquivo, internos[cabecalho][0]):
        return ('interno', 'internal to %s: %s' % (' '.join(internos[cabecalho][0]), internos[cabecalho][1]))
    return None

# --- The includes, followed through the headers each file reaches.
for a in arquivos:
    pasta = pasta_de(a)
    if pasta is None and not isento(a, 'pasta'):
        falha(a, 1, 'file in no folder of the order (place its folder in the table)')
    nivel = nivel_da_pasta[pasta] if pasta else None
    vistos = {a}
    fila = deque()
    for linha, h in inclusoes[a]:
        if h not in vistos:
            vistos.add(h)
            fila.append((linha, [h]))
    while fila:
        linha, cadeia = fila.popleft()
        h = cadeia[-1]
        q = quebra(a, nivel, h)
        if q:
            if not isento(a, q[0]):
                falha(a, linha, '%s (%s)' % (' -> '.join(cadeia), q[1]))
            continue    # the first step out of the rule is the one to mend
        for _, seguinte in inclusoes.get(h, ()):
            if seguinte not in vistos:
                vistos.add(seguinte)
                fila.append((linha, cadeia + [seguinte]))

# --- The global sale screen.
PRINCIPAL = re.compile(r'(?<![A-Za-z0-9_])Principal(?![A-Za-z0-9_])')
for a in arquivos:
    if pode_alcancar(a, pastas_principal):
        continue
    texto = codigo[a]
    linhas_vistas = set()
    for m in PRINCIPAL.finditer(texto):
        antes = texto[max(0, m.start() - 200):m.start()].rstrip()
        if antes.endswith('.') or antes.endswith('->'):
            continue        # a member called Principal
        if antes.endswith('::') and re.search(r'[A-Za-z0-9_>]$', antes[:-2].rstrip()):
            continue        # Classe::Principal, not the global
        linha = texto.count('\n', 0, m.start()) + 1
        if linha in linhas_vistas:
            continue
        linhas_vistas.add(linha)
        if not isento(a, 'Principal'):
            falha(a, linha, 'the global Principal (the sale screen, used outside %s)' % ' '.join(pastas_principal))

for (arquivo, regra), (n, usada) in sorted(isencoes.items(), key=lambda e: e[1][0]):
    if not usada:
        falha(nome_script, n, 'exemption "%s %s" excuses nothing (remove it)' % (arquivo, regra))

checagem.terminar('Dependências fora da direção: veja as inclusões listadas acima.',
                  'Dependências em uma direção: nenhuma inclusão fora da regra.')
PY
