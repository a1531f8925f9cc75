#!/usr/bin/env bash
# The check of the computer's clock, against planted sites: a copy of the
# sources passes as it is; then, one case at a time, a copy gets a read of the
# computer's clock in a file the table does not list, or one more in a file it
# lists, and the check must fail naming exactly that file and line; the same
# names in a comment or a text must not count; a table line that allows more
# reads than its file holds, or names an unknown kind, fails.
# Usage: tests/relogio/plantar.sh [source folder]
script=scripts/verificar-relogio-do-computador.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way the clock is read, in a file not in the table
    local forma n d k=0
    for forma in 'QDate f() { return QDate::currentDate(); }' \
                 'QDateTime f() { return QDateTime::currentDateTime(); }' \
                 'QDateTime f() { return QDateTime::currentDateTimeUtc(); }' \
                 'qint64 f() { return QDateTime::currentMSecsSinceEpoch(); }' \
                 'qint64 f() { return QDateTime::currentSecsSinceEpoch(); }' \
                 'QString f() { return QTime::currentTime().toString(); }' \
                 'auto f() { return std::chrono::system_clock::now(); }' \
                 'void f(db::Query& q) { q.param(QStringLiteral("D"), QDate :: currentDate()); }'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QDateTime>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: the computer's clock, not in the table" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_um_a_mais() {   # one more read in a file the table lists
    local d="$tmp/mais" n; copia "$d"
    n=$(plantar "$d/platform/ui/CampoData.cpp" 'QDate diaDoComputador() { return QDate::currentDate(); }')
    [ "$(rodar "$d")" = 1 ] || erro "um a mais: passou"
    grep -q "^platform/ui/CampoData.cpp:$n: the computer's clock: 2 in the file where the table allows 1" "$d.out" ||
        erro "um a mais: linha $n não dita: $(cat "$d.out")"
}
caso_nao_conta() {   # a comment, a text, another name
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QDateTime>' \
        '// QDate::currentDate() would be the computer'"'"'s day' \
        '/* QDateTime::currentDateTime() */' \
        'const char* t = "QTime::currentTime()";' \
        'QDate g(const QDate& currentDate) { return currentDate; }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}
caso_tabela() {   # a line allowing more than the file holds; an unknown kind
    local d="$tmp/tabela" n; copia "$d"
    sed -i 's|^platform/ui/CampoData.cpp                   1  local |platform/ui/CampoData.cpp                   2  local |' \
        "$d/$script"
    n=$(grep -n '^platform/ui/CampoData.cpp ' "$d/$script" | cut -d: -f1)
    [ "$(rodar "$d")" = 1 ] || erro "tabela folgada: passou"
    grep -q "^$script:$n: platform/ui/CampoData.cpp holds 1 reads of the clock where the table allows 2" "$d.out" ||
        erro "tabela folgada: linha $n não dita: $(cat "$d.out")"
    d="$tmp/tipo"; copia "$d"
    sed -i 's|^platform/ui/CampoData.cpp                   1  local |platform/ui/CampoData.cpp                   1  aceito |' \
        "$d/$script"
    [ "$(rodar "$d")" = 1 ] || erro "tipo desconhecido: passou"
    grep -q "^$script:$n: platform/ui/CampoData.cpp: kind aceito is none of" "$d.out" ||
        erro "tipo desconhecido: não dito: $(cat "$d.out")"
}

terminar "Verificação do relógio do computador: todos os casos plantados como esperado." \
    caso_cada_forma caso_um_a_mais caso_nao_conta caso_tabela
