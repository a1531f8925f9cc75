#!/usr/bin/env bash
# The check of the settings' reads, against planted sites: a copy of the
# sources passes as it is; then, one case at a time, a copy gets a read of
# Configuracao written by hand and the check must fail naming exactly that
# file and line; the rule's own call, a write, another table's column
# cdConfiguracao, a message and a comment must not count.
# Usage: tests/configuracao/plantar.sh [source folder]
script=scripts/verificar-configuracao.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way of reading the table, one copy each
    local forma n d k=0
    for forma in \
        'QString f() { return QStringLiteral("select nmEmpresa from Configuracao {NOLOCK}"); }' \
        'QString f() { return QStringLiteral("SELECT CAMPO_4 FROM CONFIGURACAO ORDER BY cdConfiguracao"); }' \
        'QString f() { return QStringLiteral("select dsUF from configuracao where cdConfiguracao = 1"); }' \
        'QString f() { return QStringLiteral("select coalesce(x, (Select Codigo_Municipio From Configuracao)) from T"); }' \
        'QString f() { return QStringLiteral("select E.x from Endereco E inner join Configuracao C on C.cdConfiguracao = 1"); }' \
        'QString f() { return QStringLiteral("select C.nmEmpresa from Lancto L, Configuracao C"); }' \
        'QString f() { return QStringLiteral("select nmEmpresa from dbo.[Configuracao]"); }'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/printing/Plantado.cpp" '#include <QString>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^printing/Plantado.cpp:$n: Configuracao lida fora da regra" "$d.out" ||
            erro "$forma: linha esperada printing/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_partido() {   # the statement split over two texts of one function
    local d="$tmp/partido" n; copia "$d"
    n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' 'QString f() {' \
        '    return QStringLiteral("select nrJurosDia from "' \
        '                          "Configuracao {NOLOCK}");' '}')
    n=$((n + 3))
    [ "$(rodar "$d")" = 1 ] || erro "partido: passou"
    grep -q "^customers/Plantado.cpp:$n: Configuracao lida fora da regra" "$d.out" ||
        erro "partido: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
}
caso_nao_conta() {   # the rule, a write, another table's column, a message, a comment
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include "platform/db/LinhaConfiguracao.h"' \
        '// select nmEmpresa from Configuracao' \
        'QString a() { return db::sqlConfiguracao(QStringLiteral("nmEmpresa, dsUF")); }' \
        'QString b() { return QStringLiteral("(") + db::sqlConfiguracao(QStringLiteral("Codigo_Municipio")) + QStringLiteral(")"); }' \
        'QString c() { return QStringLiteral("update Configuracao set dsGaveta = '"'"'S'"'"' where cdConfiguracao = 1"); }' \
        'QString e() { return QStringLiteral("select P.cdConfiguracao from Parametros P, Lancto L"); }' \
        'QString g() { return QStringLiteral("A tabela Configuracao não tem a linha da loja."); }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação das leituras de Configuracao: todos os casos plantados como esperado." \
    caso_cada_forma caso_partido caso_nao_conta
