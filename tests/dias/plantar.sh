#!/usr/bin/env bash
# The check of days kept and bound as days, against planted sites: a copy of
# the sources passes as it is; then, one case at a time, a copy gets a day
# built as its midnight or bound as its first moment and the check must fail
# naming exactly that file and line; the same in a comment or a text, or a
# wall time of another hour, must not count.
# Usage: tests/dias/plantar.sh [source folder]
script=scripts/verificar-dias-como-dias.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way the day comes in, one copy each
    local forma n d k=0 texto
    for forma in 'QDateTime f(const QDate& dia) { return QDateTime(dia, QTime(0, 0)); }|its midnight' \
                 'QDateTime f(const QDate& dia) { return QDateTime(dia, QTime()); }|its midnight' \
                 'const QDateTime x{QDate(2018, 11, 4), QTime(0,0)};|its midnight' \
                 'QDateTime f(const QDate& e) { const QDateTime dia(e, QTime(0, 0)); return dia; }|its midnight' \
                 'void f(db::Query& q, const QDate& d) { q.param(QStringLiteral("DIA"), d.startOfDay()); }|its first moment'; do
        texto="${forma#*|}"; forma="${forma%|*}"
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QDateTime>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: a day .*$texto" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_nao_conta() {   # a comment, a text, another hour, the one writer
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QDateTime>' \
        '// QDateTime(dia, QTime(0, 0)) would be invalid on 04/11/2018' \
        'const char* t = "q.param(x, d.startOfDay())";' \
        'QDateTime g(const QDate& dia) { return QDateTime(dia, QTime(10, 0)); }' \
        'QDateTime h(const QDate& dia) { return db::dataHoraLocal(dia, QTime(0, 0)); }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação dos dias: todos os casos plantados como esperado." \
    caso_cada_forma caso_nao_conta
