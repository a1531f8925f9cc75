#!/usr/bin/env bash
# The check of a launch's status (and of the other code columns another
# program writes: a note's model, a call's type, a person's role and kind)
# compared with a code, against planted
# sites: a copy of the sources passes as it is; then, one case at a time, a
# copy gets a status compared outside the rule and the check must fail naming
# exactly that file and line (or the count apart of a listed file, or a
# listed file with none left); the rule's own forms, a write, a join on the
# status, a key bound as a parameter and a comment must not count.
# Usage: tests/status_dos_lancamentos/plantar.sh [source folder]
script=scripts/verificar-status.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

q="'"
caso_cada_forma() {   # each way a status is compared with a code, one copy each
    local forma n d k=0
    for forma in \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsStatus = '$q'F'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto where dsstatus='$q'F'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto V where V.dsStatus <> '$q'B'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Parcela P where P.dsStatus != '$q'B'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsStatus in ('$q'F'$q','$q'E'$q')"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsStatus not in ('$q'Y'$q')"); }' \
        'QString f() { return QStringLiteral("select 1 from Caixa C where C.dsStatus in (:STATUS, '$q'B'$q')"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsStatus like '$q'F%'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsStatus = %1").arg(1); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where '$q'F'$q' = L.dsStatus"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsStatus)) = '$q'f'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where RTRIM(L.dsStatus) = '$q'F'$q'"); }' \
        'QString f() { return QStringLiteral("update andamentoPedido set dsStatus = case when dsStatus = '$q'F'$q' then '$q'E'$q' end"); }'; do
        k=$((k + 1)); d="$tmp/forma$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: .*dsStatus comparado com um código fora da regra" "$d.out" ||
            grep -q "^customers/Plantado.cpp:$n: .*dsstatus comparado com um código fora da regra" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_outras_colunas() {   # a model, a call's type, a person's role and kind; a status in COALESCE
    local forma n d k=0
    for forma in \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsModelo = '$q'55'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsModelo in ('$q'2D'$q','$q'65'$q')"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where L.dsModelo = :MODELO"); }' \
        'QString f() { return QStringLiteral("select 1 from Chamado C where C.dsTipo = '$q'P'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Pessoa P where P.Ser = '$q'C'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Pessoa P where P.ser in ('$q'C'$q', '$q'U'$q')"); }' \
        'QString f() { return QStringLiteral("select 1 from Pessoa P where P.Ser = :SER"); }' \
        'QString f() { return QStringLiteral("select 1 from Pessoa P where P.existir <> '$q'F'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from xml_emitidos X where COALESCE(X.dsStatus, '$q''$q') = '$q'E'$q'"); }' \
        'QString f() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsModelo)) = '$q'2d'$q'"); }'; do
        k=$((k + 1)); d="$tmp/coluna$k"; copia "$d"
        n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' "$forma")
        n=$((n + 1))
        [ "$(rodar "$d")" = 1 ] || erro "$forma: passou"
        grep -q "^customers/Plantado.cpp:$n: .* comparado com um código fora da regra" "$d.out" ||
            erro "$forma: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
    done
}
caso_partido() {   # the comparison split over two texts of one function
    local d="$tmp/partido" n; copia "$d"
    n=$(plantar "$d/customers/Plantado.cpp" '#include <QString>' 'QString f() {' \
        '    return QStringLiteral("select 1 from Lancto L where L.dsStatus "' \
        '                          "= '$q'F'$q'");' '}')
    n=$((n + 2))
    [ "$(rodar "$d")" = 1 ] || erro "partido: passou"
    grep -q "^customers/Plantado.cpp:$n: L.dsStatus comparado com um código fora da regra" "$d.out" ||
        erro "partido: linha esperada customers/Plantado.cpp:$n não dita: $(cat "$d.out")"
}
listar() {   # names a file in the copy's STATUS table
    sed -i "/^: <<'STATUS'\$/a\\
$1" "$2/$script"
}
caso_tabela() {   # a listed file with one more, and a listed file with none
    local d="$tmp/mais"; copia "$d"
    listar 'customers/Plantado.cpp  1  own: the row this transaction has just written' "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QString>' \
        'QString a() { return QStringLiteral("select 1 from Lancto where dsStatus = '$q'F'$q'"); }' \
        'QString b() { return QStringLiteral("select 1 from Lancto where dsStatus = '$q'E'$q'"); }' >/dev/null
    [ "$(rodar "$d")" = 1 ] || erro "mais um: passou"
    grep -q "^customers/Plantado.cpp:[0-9]*: 2 comparações .*STATUS diz 1" "$d.out" ||
        erro "mais um: contagem não dita: $(cat "$d.out")"
    d="$tmp/certo"; copia "$d"
    listar 'customers/Plantado.cpp  1  own: the row this transaction has just written' "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QString>' \
        'QString a() { return QStringLiteral("select 1 from Lancto where dsStatus = '$q'F'$q'"); }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "listado: falhou: $(cat "$d.out")"
    d="$tmp/sobra"; copia "$d"
    listar 'customers/Plantado.cpp  1  own: the row this transaction has just written' "$d"
    [ "$(rodar "$d")" = 1 ] || erro "linha sobrando: passou"
    grep -q "STATUS nomeia customers/Plantado.cpp" "$d.out" || erro "linha sobrando não dita: $(cat "$d.out")"
}
caso_nao_conta() {   # the rule, a write, a join, a key parameter, a comment
    local d="$tmp/nao"; copia "$d"
    plantar "$d/customers/Plantado.cpp" '#include <QString>' \
        '// select 1 from Lancto where dsStatus = '$q'F'$q'' \
        'QString a() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsStatus)) = '$q'F'$q'"); }' \
        'QString b() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsStatus)) IN ('$q'F'$q','$q'E'$q')"); }' \
        'QString c() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsStatus)) <> '$q'B'$q'"); }' \
        'QString e() { return QStringLiteral("update AbreCupom set dsStatus = '$q'F'$q' where cdTurno = :T"); }' \
        'QString g() { return QStringLiteral("update Lancto set vlValor = 1, dsStatus = '$q'E'$q' where dsLancamento = :N"); }' \
        'QString h() { return QStringLiteral("select 1 from Lancto L join Parcela P on P.dsStatus = L.dsStatus"); }' \
        'QString i() { return QStringLiteral("select 1 from Lancto where dsStatus = :STATUS and cdPessoa = :P"); }' \
        'QString j() { return QStringLiteral("insert into Lancto (dsLancamento, dsStatus) values (:N, '$q'F'$q')"); }' \
        'QString k() { return QStringLiteral("select dsStatus from Lancto order by dsStatus"); }' \
        'QString l() { return QStringLiteral("select 1 from Lancto L where UPPER(RTRIM(L.dsModelo)) IN ('$q'2D'$q','$q'65'$q')"); }' \
        'QString m() { return QStringLiteral("select 1 from xml_emitidos X where UPPER(RTRIM(X.dsModelo)) = :MODELO"); }' \
        'QString n() { return QStringLiteral("select 1 from Chamado C where UPPER(RTRIM(C.dsTipo)) = '$q'P'$q'"); }' \
        'QString o() { return QStringLiteral("select 1 from Chamado C where UPPER(RTRIM(COALESCE(C.dsTipo, '$q'P'$q'))) = '$q'P'$q'"); }' \
        'QString r() { return QStringLiteral("insert into Chamado (dsStatus, dsTipo) values ('$q'A'$q', '$q'P'$q')"); }' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "não conta: falhou: $(cat "$d.out")"
}

terminar "Verificação dos status dos lançamentos: todos os casos plantados como esperado." \
    caso_cada_forma caso_outras_colunas caso_partido caso_tabela caso_nao_conta
