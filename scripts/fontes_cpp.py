# The C++ source read by the checks of scripts/: comments gone (and, for
# sem_comentarios_e_textos, every text, plain or raw, reduced to its quotes),
# line breaks kept, so a match found in what is left names its line in the
# file; or the texts alone, each with its line (textos).

import re

def _sem_comentarios(texto, manter_textos, textos=None):
    """Comments blanked (line breaks kept); each text (plain or raw) kept as
    written or reduced to its quotes (its line breaks kept). When `textos`
    is a list, each text's content is added to it with its line."""
    saida, i, n = [], 0, len(texto)
    linha, contado = 1, 0

    def guardar(inicio, conteudo):
        nonlocal linha, contado
        if textos is not None:
            linha += texto.count('\n', contado, inicio)
            contado = inicio
            textos.append((linha, conteudo))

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
            guardar(i, texto[i + m.end():n if fim < 0 else fim])
            fim = n if fim < 0 else fim + len(m.group(1)) + 2
            saida.append(texto[i:fim] if manter_textos else '""' + '\n' * texto.count('\n', i, fim))
            i = fim
        elif c in '"\'':
            j = i + 1
            while j < n and texto[j] != c and texto[j] != '\n':
                j += 2 if texto[j] == '\\' else 1
            if c == '"':
                guardar(i, texto[i + 1:j])
            saida.append(texto[i:j + 1] if manter_textos else c + c)
            i = j + 1
        else:
            saida.append(c); i += 1
    return ''.join(saida)


def sem_comentarios(texto):
    """The code with its comments blanked (line breaks kept) and its texts as written."""
    return _sem_comentarios(texto, True)


def sem_comentarios_e_textos(texto):
    """The code with its comments blanked and every text reduced to its quotes."""
    return _sem_comentarios(texto, False)


def textos(texto):
    """The texts ("..." and raw) outside comments, in order: [(line, content)]."""
    lidos = []
    _sem_comentarios(texto, False, lidos)
    return lidos


# Names before a parenthesis that are no function.
PALAVRAS_RESERVADAS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'decltype', 'static_assert'}

def funcoes(codigo):
    """The enclosing function of every offset: a list of (start, end, name)."""
    trechos, profundidade, inicio_cabecalho, pilha = [], 0, 0, []
    i = 0
    while i < len(codigo):
        c = codigo[i]
        if c == '{':
            if profundidade == 0:
                cabecalho = codigo[inicio_cabecalho:i]
                if re.search(r'\bnamespace\b[^;]*$', cabecalho) or re.search(r'\bextern\s*""\s*$', cabecalho):
                    inicio_cabecalho = i + 1
                    i += 1
                    continue
                nome = None
                for m in re.finditer(r'(~?[A-Za-z_][\w:~]*)\s*\(', cabecalho):
                    if m.group(1) not in PALAVRAS_RESERVADAS:
                        nome = m.group(1)
                        break
                if nome is None:
                    m = re.search(r'\b(?:class|struct|union|enum)\s+(\w+)', cabecalho)
                    nome = m.group(1) if m else '(escopo)'
                pilha = [i, nome]
            profundidade += 1
        elif c == '}':
            if profundidade > 0:
                profundidade -= 1
                if profundidade == 0 and pilha:
                    trechos.append((pilha[0], i, pilha[1].split('::')[-1] if '::' in pilha[1] and not pilha[1].startswith('tef::') else pilha[1]))
                    pilha = []
                    inicio_cabecalho = i + 1
            else:
                inicio_cabecalho = i + 1
        elif c == ';' and profundidade == 0:
            inicio_cabecalho = i + 1
        i += 1
    return trechos


class Unidade:
    """The texts of one function (or those outside any function: chave -1),
    joined in order with a blank between them, as a query built from several
    strings reads; linha_de(pos) gives the source line of an offset in it."""

    def __init__(self, chave, partes):
        self.chave, self.partes = chave, partes
        self.junto, self.inicios = '', []
        for linha, t in partes:
            self.inicios.append((len(self.junto), linha))
            self.junto += t + ' '

    def linha_de(self, pos):
        r = self.inicios[0][1]
        for inicio, l in self.inicios:
            if inicio <= pos:
                r = l
        return r


def unidades_de_texto(codigo, lidos=None):
    """The file's texts grouped by the function they stand in: [Unidade]."""
    if lidos is None:
        lidos = textos(codigo)
    limpo = sem_comentarios_e_textos(codigo)
    trechos = [(limpo.count('\n', 0, a) + 1, limpo.count('\n', 0, b) + 1) for a, b, _ in funcoes(limpo)]
    grupos = {}
    for linha, t in lidos:
        chave = next((k for k, (a, b) in enumerate(trechos) if a <= linha <= b), -1)
        grupos.setdefault(chave, []).append((linha, t))
    return [Unidade(chave, partes) for chave, partes in grupos.items()]
