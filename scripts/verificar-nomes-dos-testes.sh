#!/usr/bin/env bash
# Checks that every test file keeps its own names in a namespace named after
# the file.
#
# The test programs compile eight files to a unit (unity build): a helper, a
# constant or a file-level `using namespace` of one file meets the names of
# the files batched with it, and a new file shifting the batches breaks a
# build that worked (or, worse, an overload of a neighbour is picked). So a
# test file has, after its includes, one block
#     namespace arquivo_<file> {
#     …
#     } // namespace arquivo_<file>
# and nothing of its own outside it: only preprocessor lines, comments and
# blanks before the block, blanks after it.
#
# Prints one line per file (file:line) and exits 1 when there is one.
# Usage: scripts/verificar-nomes-dos-testes.sh [source folder]

set -uo pipefail
raiz="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[ -d "$raiz" ] || { echo "Pasta de fontes não encontrada: $raiz" >&2; exit 2; }
exec python3 - "$raiz" <<'PY'
import os, re, sys

raiz = os.path.abspath(sys.argv[1])
# The folders whose files are compiled in batches into the test programs.
PROGRAMAS = ('platform', 'core', 'sale', 'payment', 'printing', 'fiscal', 'customers', 'startup')
falhas = []

def sem_comentarios(texto):
    """The text with comments and string contents blanked, lines kept."""
    saida, i, n = [], 0, len(texto)
    while i < n:
        c = texto[i]
        if texto.startswith('//', i):
            j = texto.find('\n', i)
            j = n if j < 0 else j
            saida.append(' ' * (j - i)); i = j
        elif texto.startswith('/*', i):
            j = texto.find('*/', i + 2)
            j = n if j < 0 else j + 2
            saida.append(re.sub(r'[^\n]', ' ', texto[i:j])); i = j
        elif c == '"' or c == "'":
            m = re.compile(r'R"([^(\s]*)\(').match(texto, i - 1) if c == '"' and i > 0 and texto[i - 1] == 'R' else None
            if m:
                fim = texto.find(')' + m.group(1) + '"', i)
                j = n if fim < 0 else fim + len(m.group(1)) + 2
            else:
                j = i + 1
                while j < n and texto[j] != c and texto[j] != '\n':
                    j += 2 if texto[j] == '\\' else 1
                j += 1
            saida.append(c + re.sub(r'[^\n]', ' ', texto[i + 1:j - 1]) + c); i = j
        else:
            saida.append(c); i += 1
    return ''.join(saida)

def arquivos():
    """(relative path, path, file name) of every test file, subfolders too."""
    for pasta in PROGRAMAS:
        for dir_, subpastas, nomes in os.walk(os.path.join(raiz, 'tests', pasta)):
            subpastas.sort()
            for nome in sorted(nomes):
                if nome.endswith('.cpp'):
                    caminho = os.path.join(dir_, nome)
                    yield os.path.relpath(caminho, raiz), caminho, nome

for rel, caminho, nome in arquivos():
    with open(caminho, encoding='utf-8', errors='replace') as f:
        linhas = sem_comentarios(f.read()).split('\n')
    ns = 'arquivo_' + nome[:-4]
    abre = [k for k, l in enumerate(linhas) if re.match(r'\s*namespace\s+' + re.escape(ns) + r'\s*\{\s*$', l)]
    if len(abre) != 1:
        falhas.append((rel, 1, 'no block `namespace %s {` after the includes (its names meet the batch\'s)' % ns
                       if not abre else 'the block `namespace %s {` opened twice' % ns))
        continue
    a = abre[0]
    for k in range(a):
        l = linhas[k].strip()
        if l and not l.startswith('#'):
            falhas.append((rel, k + 1, 'code before `namespace %s {` (outside the file\'s namespace)' % ns))
            break
    # The block's closing brace: the last non-blank line, at depth zero.
    ultimo = max(k for k, l in enumerate(linhas) if l.strip())
    profundidade = 0
    fechou = None
    for k in range(a, ultimo + 1):
        for ch in linhas[k]:
            if ch == '{':
                profundidade += 1
            elif ch == '}':
                profundidade -= 1
                if profundidade == 0 and fechou is None:
                    fechou = k
    if fechou != ultimo or linhas[ultimo].strip() != '}':
        falhas.append((rel, (fechou if fechou is not None else ultimo) + 1,
                       'the file goes on after `namespace %s` closes (names outside it)' % ns))

for arq, linha, texto in falhas:
    print('%s:%d: %s' % (arq, linha, texto))
if falhas:
    print('Each test file keeps everything after its includes in `namespace arquivo_<file> { … }` '
          '(README, «Unity builds»).', file=sys.stderr)
sys.exit(1 if falhas else 0)
PY
