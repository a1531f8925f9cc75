#!/usr/bin/env bash
# The check of the texts with accents read as Latin-1, against planted
# sites: a copy of the sources passes as it is; then, one case at a time, a
# copy gets a site of each kind (QLatin1String, QLatin1Char, fromLatin1, the
# _L1 suffix) and the check must fail naming exactly that file and line; the
# same texts in a comment, written with QStringLiteral, or without accents
# must not count.
# Usage: tests/latin1/plantar.sh [source folder]
script=scripts/verificar-latin1.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way of reading a text as Latin-1, one copy each
    local forma n d k=0
    for forma in 'QLatin1String("Cartão")' "QLatin1Char('é')" 'QString::fromLatin1("Depóst Bancário")' \
                 '"Cartão"_L1' 'QLatin1StringView("Crédito " "à vista")'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/printing/Plantado.cpp" '#include <QString>' \
            "bool ehCartao(const QString& meio) { return meio == $forma; }")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^printing/Plantado.cpp:$n: a text with accents read as Latin-1" "$d.out" ||
            erro "$forma: linha esperada printing/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_nao_conta() {   # a comment, the right literal, a text without accents
    local d="$tmp/nao"; copia "$d"
    plantar "$d/printing/Plantado.cpp" '#include <QString>' \
        '// meio == QLatin1String("Cartão") would never match' \
        '/* QLatin1Char('"'"'é'"'"') */' \
        'bool ehCartao(const QString& meio) { return meio == QStringLiteral("Cartão") || meio == QLatin1String("Cartao"); }' \
        'const char* t = "QLatin1String(\"é\")";' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação dos textos com acento lidos como Latin-1: todos os casos plantados como esperado." \
    caso_cada_forma caso_nao_conta
