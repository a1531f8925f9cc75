# The C++ source read by the checks of scripts/: comments gone and every text
# (plain or raw) reduced to its quotes, line breaks kept, so a match found
# in what is left names its line in the file.

import re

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
