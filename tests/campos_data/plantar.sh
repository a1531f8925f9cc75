#!/usr/bin/env bash
# The check of the date fields, against planted sites: a copy of the sources
# passes as it is; then, one case at a time, a copy gets a QDateEdit or a
# QDateTimeEdit (a member, a creation, a signal connected) and the check must
# fail naming exactly that file and line; the same names in a comment or a
# text, or a longer name holding them, must not count.
# Usage: tests/campos_data/plantar.sh [source folder]
script=scripts/verificar-campos-data.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way a section editor comes in, one copy each
    local forma n d k=0
    for forma in 'QDateEdit* dtVencimento = nullptr;' \
                 'auto* d = new QDateEdit(QDate::currentDate(), this);' \
                 'QDateTimeEdit* dtEntrega = nullptr;' \
                 'connect(d, &QDateEdit::dateChanged, this, [] {});'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QWidget>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: a date typed section by section" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_include() {   # the include alone already fails, in a header too
    local d="$tmp/include" n; copia "$d"
    n=$(plantar "$d/sale/Plantado.h" '#pragma once' '#include <QDateEdit>')
    n=$((n + 1))
    [ "$(rodar "$d")" = 1 ] || erro "include: passou"
    grep -q "^sale/Plantado.h:$n: a date typed section by section: QDateEdit" "$d.out" ||
        erro "include: linha esperada sale/Plantado.h:$n não dita: $(cat "$d.out")"
}
caso_nao_conta() {   # a comment, a text, a longer name
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QString>' \
        '// a QDateEdit would fix 31 up to 30 over November' \
        '/* QDateTimeEdit */' \
        'const char* t = "QDateEdit";' \
        'struct MeuQDateEditAntigo {};' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação dos campos de data: todos os casos plantados como esperado." \
    caso_cada_forma caso_include caso_nao_conta
