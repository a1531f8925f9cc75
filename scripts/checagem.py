# What the source checks of scripts/ share: the folders of the product they
# read, their tables (blocks `: <<'NOME'` … `NOME` of the script itself, so a
# breach of a table can name its line), the breaches found and how they are
# told.

import os, re, sys

# The product's folders (tests/, bench/ and the schema's data are not read).
PASTAS = ('platform', 'core', 'devices', 'fiscal', 'payment', 'printing', 'customers', 'sale', 'startup', 'app')


class Checagem:
    """A check run as `python3 - <source folder> <script>`."""

    def __init__(self, argv):
        self.raiz, self.script = os.path.abspath(argv[1]), os.path.abspath(argv[2])
        try:
            rel = os.path.relpath(self.script, self.raiz)
        except ValueError:      # another drive
            rel = '..'
        self.nome_script = self.script if rel.startswith('..') else rel
        self.falhas = []        # (file, line, text)
        self.blocos = {}        # table -> [(script line, line)], blank and '#' lines left out
        with open(self.script, encoding='utf-8') as f:
            atual = None
            for n, linha in enumerate(f, 1):
                inicio = re.match(r"^: <<'(\w+)'\s*$", linha)
                if atual is None and inicio:
                    atual = inicio.group(1)
                    self.blocos[atual] = []
                elif atual is not None and linha.rstrip('\n') == atual:
                    atual = None
                elif atual is not None and linha.strip() and not linha.lstrip().startswith('#'):
                    self.blocos[atual].append((n, linha))

    def falha(self, arquivo, linha, texto):
        self.falhas.append((arquivo, linha, texto))

    def tabela(self, nome, chave, extras=0, formato=''):
        """The rows of table `nome`: `chave` fields naming the site, a count,
        `extras` more fields, then a reason. Each site maps to (script line,
        count, *extras, reason); the key is the one field when `chave` is 1.
        A row not understood, without a reason or repeated is a breach."""
        linhas = {}
        for n, linha in self.blocos.get(nome, []):
            campos = linha.split(None, chave + 1 + extras)
            k = tuple(campos[:chave])
            if len(campos) < chave + 1 + extras or not campos[chave].isdigit():
                self.falha(self.nome_script, n, 'line of the table not understood (%s)' % formato)
            elif len(campos) < chave + 2 + extras:
                self.falha(self.nome_script, n, ' '.join(k) + ' without a reason (write one line)')
            elif (k if chave > 1 else k[0]) in linhas:
                self.falha(self.nome_script, n, ' '.join(k) + ' listed twice')
            else:
                linhas[k if chave > 1 else k[0]] = (n, int(campos[chave]), *campos[chave + 1:chave + 1 + extras],
                                                    campos[-1].strip())
        return linhas

    def conferir(self, tabela, achados, fora, contagem, sobra):
        """The sites found, {file: [(line, what)]}, against a table of counts
        by file (`tabela` above, one key field): every site of a file the
        table does not name is a breach (`fora` % what); a named file whose
        count differs is one (`contagem` % (found, listed, their lines)); a
        named file with none left is one too (`sobra` % file)."""
        for rel, sitios in sorted(achados.items()):
            if rel not in tabela:
                for linha, o_que in sitios:
                    self.falha(rel, linha, fora % o_que)
            elif tabela[rel][1] != len(sitios):
                self.falha(rel, sitios[0][0], contagem % (len(sitios), tabela[rel][1],
                                                          ' '.join(str(l) for l, _ in sitios)))
        for rel, (n, *_resto) in sorted(tabela.items()):
            if rel not in achados:
                self.falha(self.nome_script, n, sobra % rel)

    def fontes(self, topos=PASTAS, extensoes=('.cpp', '.h')):
        """(path from the source folder, full path) of every source file under
        `topos`, in a fixed order."""
        for topo in topos:
            for base, dirs, nomes in os.walk(os.path.join(self.raiz, topo)):
                dirs.sort()
                for nome in sorted(nomes):
                    if nome.endswith(extensoes):
                        caminho = os.path.join(base, nome)
                        yield os.path.relpath(caminho, self.raiz).replace(os.sep, '/'), caminho

    def terminar(self, resumo_da_falha, resumo):
        """Prints the breaches (the script's own first), then `resumo_da_falha`
        on stderr and exits 1 when there is one; `resumo` otherwise."""
        self.falhas.sort(key=lambda f: (f[0] != self.nome_script, f[0], f[1], f[2]))
        for arquivo, linha, texto in self.falhas:
            print('%s:%d: %s' % (arquivo, linha, texto))
        if self.falhas:
            sys.stdout.flush()
            print(resumo_da_falha, file=sys.stderr)
            sys.exit(1)
        print(resumo)
