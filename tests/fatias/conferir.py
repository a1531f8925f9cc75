#!/usr/bin/env python3
"""The shards of one test program together ran exactly the tests the program
lists: each listed test in one shard's report, none twice, none unknown.

Usage: conferir.py PROGRAM REPORT... (one gtest XML report per shard; the
program is run with --gtest_list_tests, unsharded)
       conferir.py --tabela (the check against planted faults)
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from collections import Counter


def listados(programa):
    ambiente = {k: v for k, v in os.environ.items() if not k.startswith("GTEST_")}
    saida = subprocess.run([programa, "--gtest_list_tests"], env=ambiente, capture_output=True, text=True,
                           timeout=300, check=True).stdout
    nomes, suite = [], None
    for linha in saida.splitlines():
        texto = linha.split("  #", 1)[0].rstrip()
        if not texto.strip():
            continue
        if not linha.startswith(" "):
            suite = texto.strip()
        elif suite:
            nomes.append(suite + texto.strip())
    return nomes


def rodados(relatorios):
    nomes, faltas = [], []
    for r in relatorios:
        if not os.path.isfile(r):
            faltas.append(r)
            continue
        for caso in ET.parse(r).getroot().iter("testcase"):
            nomes.append(caso.get("classname") + "." + caso.get("name"))
    return nomes, faltas


def conferir(programa, relatorios):
    """The problems found, one a line; empty when the shards add up."""
    lista = listados(programa)
    feitos, faltas = rodados(relatorios)
    problemas = ["relatório ausente: " + r for r in faltas]
    contagem = Counter(feitos)
    problemas += ["listado e não rodado: " + n for n in lista if n not in contagem]
    conhecidos = set(lista)
    problemas += ["rodado sem estar na lista: " + n for n in sorted(contagem) if n not in conhecidos]
    problemas += ["rodado %d vezes: %s" % (c, n) for n, c in sorted(contagem.items()) if c > 1]
    if not lista:
        problemas.append("o programa não listou nenhum teste")
    return problemas


# ---- The check against planted faults ------------------------------------

LISTA = """Suite.
  Um
  Dois
Bancos/Param.
  Caso/SQLite  # GetParam() = 4-byte object <00-00 00-00>
  Caso/PostgreSQL  # GetParam() = 4-byte object <01-00 00-00>
"""


def relatorio(pasta, nome, casos):
    corpo = "".join('<testcase name="%s" classname="%s"/>' % tuple(reversed(c.split(".", 1))) for c in casos)
    caminho = os.path.join(pasta, nome)
    with open(caminho, "w") as f:
        f.write('<?xml version="1.0"?><testsuites><testsuite>%s</testsuite></testsuites>' % corpo)
    return caminho


TABELA = [
    # (case, reports: one list of tests per shard, None: no report, expected problem starts)
    ("as fatias somam a lista", [["Suite.Um", "Bancos/Param.Caso/PostgreSQL"], ["Suite.Dois", "Bancos/Param.Caso/SQLite"]], []),
    ("uma fatia perde um teste", [["Suite.Um"], ["Suite.Dois", "Bancos/Param.Caso/SQLite"]],
     ["listado e não rodado: Bancos/Param.Caso/PostgreSQL"]),
    ("duas fatias rodam o mesmo teste", [["Suite.Um", "Suite.Dois", "Bancos/Param.Caso/PostgreSQL"],
                                         ["Suite.Dois", "Bancos/Param.Caso/SQLite"]], ["rodado 2 vezes: Suite.Dois"]),
    ("uma fatia sem relatório", [["Suite.Um", "Suite.Dois", "Bancos/Param.Caso/PostgreSQL", "Bancos/Param.Caso/SQLite"], None],
     ["relatório ausente: "]),
    ("um teste fora da lista", [["Suite.Um", "Suite.Dois", "Bancos/Param.Caso/PostgreSQL"],
                                ["Bancos/Param.Caso/SQLite", "Suite.Tres"]], ["rodado sem estar na lista: Suite.Tres"]),
]


def tabela():
    falhas = 0
    with tempfile.TemporaryDirectory() as pasta:
        programa = os.path.join(pasta, "programa")
        with open(programa, "w") as f:
            f.write("#!/bin/sh\n[ \"$1\" = --gtest_list_tests ] || exit 2\ncat <<'FIM'\n" + LISTA + "FIM\n")
        os.chmod(programa, 0o755)
        for nome, fatias, esperados in TABELA:
            relatorios = []
            for i, casos in enumerate(fatias):
                arq = "%d-%d.xml" % (TABELA.index((nome, fatias, esperados)), i)
                relatorios.append(os.path.join(pasta, arq) if casos is None else relatorio(pasta, arq, casos))
            achados = conferir(programa, relatorios)
            ok = len(achados) == len(esperados) and all(a.startswith(e) for a, e in zip(achados, esperados))
            if not ok:
                falhas += 1
                print("FALHOU: %s: esperado %s, achado %s" % (nome, esperados, achados))
    print("%d de %d casos certos" % (len(TABELA) - falhas, len(TABELA)))
    return 1 if falhas else 0


def main():
    if sys.argv[1:] == ["--tabela"]:
        return tabela()
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    problemas = conferir(sys.argv[1], sys.argv[2:])
    for p in problemas:
        print(p)
    if problemas:
        print("as fatias de %s não somam a lista do programa" % os.path.basename(sys.argv[1]))
        return 1
    print("as fatias rodaram os %d testes da lista, cada um uma vez" % len(listados(sys.argv[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
