#!/usr/bin/env bash
# The check of an instalment's summed columns against planted sites: a copy
# of the sources passes as it is; then, one case at a time, a copy gets a
# query doing sums over a column of Parcela by hand (without COALESCE, with
# it, unqualified in an update, and split between a constant and a function)
# and the check must fail naming that file and line; another table's columns
# of the same names, a comparison and a text in a comment must not count.
# Then an ORDER BY on dtVencimento written by hand (with an alias, bare and
# split over two texts) must be named, and the rule's order, a filter, a
# later query's column and a field read by name must not.
# Usage: tests/partes_parcela/plantar.sh [source folder]
script=scripts/verificar-partes-parcela.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

# case name, file, expected "column" at the first planted line + offset, lines...
plantado() {
    local nome="$1" arq="$2" coluna="$3" desvio="$4"; shift 4
    local d="$tmp/$nome"; copia "$d"
    local n; n=$(plantar "$d/$arq" "$@")
    n=$((n + desvio))
    [ "$(rodar "$d")" = 1 ] || { erro "$nome: passou"; return; }
    grep -q "^$arq:$n: $coluna somada à mão numa consulta de Parcela" "$d.out" ||
        erro "$nome: linha esperada $arq:$n ($coluna) não dita: $(cat "$d.out")"
}
caso_sem_coalesce() {   # the sum that dropped an instalment with a NULL part
    plantado sem_coalesce customers/ConsultaCredito.cpp P.vlAmortizado 0 \
        'const char* x = "Select sum((P.vlValor + P.vlAcrescimo) - (P.vlDesconto + P.vlAmortizado)) From Parcela P";'
}
caso_com_coalesce() {   # right today, but a second way of writing the rule
    plantado com_coalesce printing/ReciboBaixa.cpp X.vlDesconto 1 \
        'const char* y = "Select COALESCE(X.vlValor, 0) - "' \
        '                "COALESCE(X.vlDesconto, 0) as v From Parcela X {NOLOCK}";'
}
caso_atualizacao() {   # NULL + 5 is NULL: the amount lost
    plantado atualizacao payment/SituacaoFinanceira.cpp vlAmortizado 0 \
        'const char* z = "Update Parcela set vlAmortizado = vlAmortizado + :V Where dsDocumento = :D";'
}
caso_constante() {   # a piece kept apart from the query that names the table
    plantado constante sale/Plantado.cpp A.vlAcrescimo 1 \
        '#include <QString>' 'const char* const SALDO = "(A.vlValor + A.vlAcrescimo)";' \
        'QString consulta() {' '    return QStringLiteral("Select 1 From Parcela A Where ") + SALDO + " > 0";' '}'
}
caso_nada() {   # Lancto's columns, a comparison, a comment: nothing
    local d="$tmp/nada"; copia "$d"
    plantar "$d/customers/PlantadoNada.cpp" \
        '// "Select sum(P.vlValor + P.vlAcrescimo) From Parcela P"' \
        'const char* a = "Select sum(L.vlValor + L.vlAcrescimo - L.vlDesconto) From Lancto L Inner Join Parcela P "' \
        '                "ON P.dsLancamento = L.dsLancamento Where P.vlAmortizado > 0 and P.vlValor <> 0";' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "nada: contado: $(cat "$d.out")"
}

# case name, file, expected column at the first planted line + offset, lines...
ordem_plantada() {
    local nome="$1" arq="$2" coluna="$3" desvio="$4"; shift 4
    local d="$tmp/$nome"; copia "$d"
    local n; n=$(plantar "$d/$arq" "$@")
    n=$((n + desvio))
    [ "$(rodar "$d")" = 1 ] || { erro "$nome: passou"; return; }
    grep -q "^$arq:$n: $coluna na ordem de uma consulta de Parcela" "$d.out" ||
        erro "$nome: linha esperada $arq:$n ($coluna) não dita: $(cat "$d.out")"
}
caso_ordem_a_mao() {   # SQLite put the undated instalment first, PostgreSQL last
    ordem_plantada ordem_a_mao customers/ConsultaCredito.cpp P.dtVencimento 0 \
        'const char* o = "Select P.dsDocumento From Parcela P Order by P.dtVencimento, P.dsLancamento";'
}
caso_ordem_travada() {   # a lock order, bare column, split over two texts
    ordem_plantada ordem_travada fiscal/Plantado.cpp dtVencimento 2 \
        'QString travar() {' \
        '    return QStringLiteral("Select dsDocumento From Parcela Where cdPessoa = :P Order by dsLancamento, ") +' \
        '           QStringLiteral("dtVencimento For Update");' '}'
}
caso_ordem_nada() {   # the rule, a filter, a later query's column, a field read by name, a subquery
    local d="$tmp/ordem_nada"; copia "$d"
    plantar "$d/customers/PlantadoOrdem.cpp" \
        'QString lista() {' \
        '    QString s = QStringLiteral("Select P.dtVencimento From Parcela P Where P.dtVencimento < :D Order by ") +' \
        '                parcela::ordemDoVencimento(QStringLiteral("P")) + QStringLiteral(", P.dsLancamento");' \
        '    s += QStringLiteral(" Select dtVencimento From Parcela Where dtVencimento is not null");' \
        '    s += QStringLiteral("Select D.* From (Select dtVencimento From Parcela Order by nrParcelas) D "' \
        '                        "Where D.dtVencimento is null");' \
        '    s += QStringLiteral("Select 1 From IteRecibo I Order by I.dtVencimento_Doc");' \
        '    q.campo(QStringLiteral("dtVencimento"));' \
        '    return s;' '}' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "ordem_nada: contado: $(cat "$d.out")"
}

terminar "partes_parcela: os casos plantados foram ditos" \
    caso_sem_coalesce caso_com_coalesce caso_atualizacao caso_constante caso_nada \
    caso_ordem_a_mao caso_ordem_travada caso_ordem_nada
