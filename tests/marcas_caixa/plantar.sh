#!/usr/bin/env bash
# The check of a till row's marks, against planted sites: a copy of the
# sources passes as it is; then, one case at a time, a copy gets a till mark
# compared outside the rule and the check must fail naming exactly that file
# and line (or the count apart of a listed file); the rule's own forms, a
# write, and another table's dsFlag must not count.
# Usage: tests/marcas_caixa/plantar.sh [source folder]
script=scripts/verificar-marcas-caixa.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

caso_cada_forma() {   # each way a mark is compared, one copy each
    local forma n d k=0
    for forma in \
        'QString f() { return QStringLiteral("select 1 from Caixa where dsCaixa = '"'"'Venda de Produtos'"'"'"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where C.dsDeb_Cred <> '"'"'D'"'"'"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where C.dsExtenso in ('"'"'Dinheiro'"'"')"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where C.dsExtenso like '"'"'Ch%'"'"'"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where C.dsFlag = :F"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where UPPER(RTRIM(C.dsCaixa)) = '"'"'Venda de Produtos'"'"'"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where RTRIM(C.dsDeb_Cred) = :C"); }' \
        'QString f() { return QStringLiteral("and dsCaixa = %1").arg(1); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where UPPER(RTRIM(C.dsExtenso)) = '"'"'CARTÃO'"'"'"); }'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: .* comparada fora da regra" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_partido() {   # the comparison split over two texts of one function
    local d="$tmp/partido" n; copia "$d"
    n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' 'QString f() {' \
        '    return QStringLiteral("select 1 from Caixa C where C.dsCaixa = "' \
        '                          ":DA_VENDA");' '}')
    n=$((n + 2))
    [ "$(rodar "$d")" = 1 ] || erro "partido: passou"
    grep -q "^customers/Plantado.cpp:$n: C.dsCaixa comparada fora da regra" "$d.out" ||
        erro "partido: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
}
caso_mais_um() {   # one more in a listed file
    local d="$tmp/mais"; copia "$d"
    plantar "$d/sale/store/GravacaoVenda.cpp" \
        'QString plantada() { return QStringLiteral("select 1 from Caixa where dsDeb_Cred = '"'"'C'"'"'"); }' >/dev/null
    [ "$(rodar "$d")" = 1 ] || erro "mais um: passou"
    grep -q "^sale/store/GravacaoVenda.cpp:[0-9]*: 2 comparações .*CAIXA diz 1" "$d.out" ||
        erro "mais um: contagem não dita: $(cat "$d.out")"
}
caso_nao_conta() {   # the rule, a write, another table's flag, a comment
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QString>' \
        '// select 1 from Caixa where dsCaixa = '"'"'Venda de Produtos'"'"'' \
        'QString a() { return QStringLiteral("select 1 from Caixa C where UPPER(RTRIM(C.dsCaixa)) = '"'"'VENDA DE PRODUTOS'"'"' and UPPER(RTRIM(C.dsFlag)) = '"'"'F'"'"'"); }' \
        'QString b() { return QStringLiteral("select 1 from Caixa C where UPPER(RTRIM(C.dsExtenso)) in ('"'"'DINHEIRO'"'"', '"'"'CREDITO'"'"')"); }' \
        'QString c() { return QStringLiteral("select 1 from Caixa C where UPPER(RTRIM(C.dsCaixa)) = UPPER(:DSCAIXA)"); }' \
        'QString e() { return QStringLiteral("update Caixa set dsFlag = '"'"'F'"'"', dsExtenso = :E where nrCodigo = :N"); }' \
        'QString g() { return QStringLiteral("select 1 from Orcamento O where O.dsFlag = '"'"'C'"'"'"); }' \
        'QString h() { return QStringLiteral("select dsCaixa, dsExtenso from Caixa order by dsCaixa"); }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}
caso_linha_sobrando() {   # a listed file with nothing left to list
    local d="$tmp/sobra"; copia "$d"
    sed -i 's/and dsCaixa = :CAIXA)/and dsLancamento = :CAIXA)/' "$d/sale/store/GravacaoVenda.cpp"
    [ "$(rodar "$d")" = 1 ] || erro "linha sobrando: passou"
    grep -q "CAIXA nomeia sale/store/GravacaoVenda.cpp" "$d.out" || erro "linha sobrando não dita: $(cat "$d.out")"
}

terminar "Verificação das marcas da linha de caixa: todos os casos plantados como esperado." \
    caso_cada_forma caso_partido caso_mais_um caso_nao_conta caso_linha_sobrando
