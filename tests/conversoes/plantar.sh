#!/usr/bin/env bash
# The money-conversion check against planted conversions: a copy of the
# sources passes the check as it is; then, one case at a time, a copy gets a
# new conversion of a Currency to a double (in a new file, in a file the table
# lists, through a pointer) and the check must fail naming exactly that file
# and line; a conversion written in a comment or a text must not count, and a
# conversion taken away must make the check ask for its table line lowered.
# The second table, of doubles whose name says money, the same way: a planted
# `double vlNovo` (a field, a local, a further declarator, a container) must
# be named, and so must a fee (a delivery or service fee, a freight, a tip)
# and the NF-e's own names of amounts; a rate (taxa de juros, alíquota,
# percentual), a quantity or a money name in a comment or text must not.
# Usage: tests/conversoes/plantar.sh [source folder]
script=scripts/verificar-conversoes-moeda.sh
source "$(dirname "$0")/../fixtures/plantio.sh" "${1:-}"

conferir_copia_limpa

# Each case: a new conversion where the check must name it.
caso_novo() {      # a file of its own, not in the table
    local d="$tmp/novo"; copia "$d"
    local n; n=$(plantar "$d/core/Plantado.cpp" '#include "platform/money/Currency.h"' \
        'double plantado(Currency c) { return c.paraDouble(); }')
    n=$((n + 1))
    [ "$(rodar "$d")" = 1 ] || erro "novo arquivo: a conversão passou"
    grep -q "^core/Plantado.cpp:$n: Currency turned into a double, not in the table" "$d.out" ||
        erro "novo arquivo: linha esperada core/Plantado.cpp:$n não dita: $(cat "$d.out")"
}
caso_listado() {   # one more in a file the table lists: every conversion of it named
    local d="$tmp/listado"; copia "$d"
    local arq; arq=$(awk "/^: <<'CONVERSOES'/{f=1;next} /^CONVERSOES\$/{f=0} f && NF>=3 {print \$1; exit}" "$d/$script")
    [ -n "$arq" ] || { echo "(tabela vazia: caso do arquivo listado pulado)"; return; }
    local n; n=$(plantar "$d/$arq" 'static long double plantadoNaLista(const Currency* c) { return c->paraExtended(); }')
    [ "$(rodar "$d")" = 1 ] || erro "arquivo listado: a conversão passou"
    grep -q "^$arq:$n: Currency turned into a double: .* where the table allows" "$d.out" ||
        erro "arquivo listado: linha esperada $arq:$n não dita: $(cat "$d.out")"
}
caso_comentario() {   # in a comment, a block comment and a text: nothing
    local d="$tmp/comentario"; copia "$d"
    plantar "$d/core/PlantadoTexto.cpp" '// c.paraDouble() is what we avoid' '/* x.paraExtended()' '*/' \
        'const char* plantado = "c.paraDouble()";' 'const char* outro = R"(y.paraDouble())";' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "comentário e texto contaram: $(cat "$d.out")"
}
caso_retirada() {     # a conversion taken out: the table asks to be lowered
    local d="$tmp/retirada"; copia "$d"
    local linha arq permitidas
    linha=$(awk "/^: <<'CONVERSOES'/{f=1;next} /^CONVERSOES\$/{f=0} f && NF>=3 {print NR\":\"\$1\":\"\$2; exit}" "$d/$script")
    [ -n "$linha" ] || { echo "(tabela vazia: caso da retirada pulado)"; return; }
    IFS=: read -r n arq permitidas <<<"$linha"
    sed -i "${n}s/^\\(\\S*\\s*\\)$permitidas/\\1$((permitidas + 1))/" "$d/$script"
    [ "$(rodar "$d")" = 1 ] || erro "tabela acima do que há: passou"
    grep -q "^$script:$n: $arq holds $permitidas conversions where the table allows $((permitidas + 1))" "$d.out" ||
        erro "tabela acima do que há: linha $script:$n não dita: $(cat "$d.out")"
}

# The money-named doubles.
caso_declarado_novo() {   # a field, a parameter, a further declarator and a container in a file of its own
    local d="$tmp/declarado"; copia "$d"
    local n; n=$(plantar "$d/core/PlantadoDinheiro.h" '#pragma once' '#include <QList>' \
        'struct TPlantado {' '    double vlNovo = 0;' '    double quantidade = 0, precoNovo = 0;' \
        '    QList<double> valoresNovos;' '    void somar(long double totalNovo);' '};')
    [ "$(rodar "$d")" = 1 ] || erro "double de dinheiro novo: passou"
    local esperado
    for esperado in "$((n + 3)): money-named double declared (vlNovo)" \
                    "$((n + 4)): money-named double declared (precoNovo)" \
                    "$((n + 5)): money-named double declared (valoresNovos)" \
                    "$((n + 6)): money-named double declared (totalNovo)"; do
        grep -q "^core/PlantadoDinheiro.h:$esperado, not in the table DECLARACOES" "$d.out" ||
            erro "double de dinheiro novo: core/PlantadoDinheiro.h:$esperado não dito: $(cat "$d.out")"
    done
    [ "$(grep -c '^core/PlantadoDinheiro.h:' "$d.out")" = 4 ] ||
        erro "double de dinheiro novo: a quantidade não é dinheiro e contou: $(cat "$d.out")"
}
caso_declarado_tarifa() {   # a fee beside a rate, the short and the NF-e's money names
    local d="$tmp/declarado_tarifa"; copia "$d"
    local n; n=$(plantar "$d/core/PlantadoTarifa.h" '#pragma once' 'struct TPlantadoTarifa {' \
        '    double FtaxaEntrega = 0;' '    double txServico = 0, taxaDeEntrega = 0;' \
        '    double vlrFrete = 0;' '    double preçoNovo = 0;' '    double gorjeta = 0, couvert = 0;' \
        '    double _vIPIDevol = 0;' '    double vICMS = 0, vFrete = 0;' '    void setTaxaEntrega(double taxaEntrega);' \
        '    double taxaJuros = 0, taxaCartao = 0, taxa = 0;' '    double aliquotaFrete = 0, percentualEntrega = 0;' \
        '    double vProdutividade = 0, vezes = 0;' '};')
    [ "$(rodar "$d")" = 1 ] || erro "tarifa em double: passou"
    local esperado
    for esperado in "$((n + 2)): money-named double declared (FtaxaEntrega)" \
                    "$((n + 3)): money-named double declared (txServico)" \
                    "$((n + 3)): money-named double declared (taxaDeEntrega)" \
                    "$((n + 4)): money-named double declared (vlrFrete)" \
                    "$((n + 5)): money-named double declared (preçoNovo)" \
                    "$((n + 6)): money-named double declared (gorjeta)" \
                    "$((n + 6)): money-named double declared (couvert)" \
                    "$((n + 7)): money-named double declared (_vIPIDevol)" \
                    "$((n + 8)): money-named double declared (vICMS)" \
                    "$((n + 8)): money-named double declared (vFrete)" \
                    "$((n + 9)): money-named double declared (taxaEntrega)"; do
        grep -q "^core/PlantadoTarifa.h:$esperado, not in the table DECLARACOES" "$d.out" ||
            erro "tarifa em double: core/PlantadoTarifa.h:$esperado não dito: $(cat "$d.out")"
    done
    # The rates and the words that only begin like money are not counted.
    [ "$(grep -c '^core/PlantadoTarifa.h:' "$d.out")" = 11 ] ||
        erro "tarifa em double: uma taxa ou uma palavra que não é dinheiro contou: $(cat "$d.out")"
}
caso_declarado_listado() {   # one more in a file the table lists: every site of it named
    local d="$tmp/declarado_listado"; copia "$d"
    local arq; arq=$(awk "/^: <<'DECLARACOES'/{f=1;next} /^DECLARACOES\$/{f=0} f && NF>=3 && \$1 ~ /\.cpp\$/ {print \$1; exit}" "$d/$script")
    [ -n "$arq" ] || { echo "(tabela de declarações sem .cpp: caso pulado)"; return; }
    local n; n=$(plantar "$d/$arq" 'static double FvlPlantado = 0;')
    [ "$(rodar "$d")" = 1 ] || erro "arquivo listado: o double de dinheiro passou"
    grep -q "^$arq:$n: money-named double declared (FvlPlantado): .* where the table allows" "$d.out" ||
        erro "arquivo listado: linha esperada $arq:$n não dita: $(cat "$d.out")"
}
caso_declarado_nao_conta() {   # rates, quantities, comments, texts, a Currency: nothing
    local d="$tmp/declarado_nao"; copia "$d"
    plantar "$d/core/PlantadoTaxas.cpp" '#include "platform/money/Currency.h"' \
        'double percentualDesconto = 0, aliquotaIcms = 0;' 'double pDesconto(double quantidade);' \
        'double taxaCartao = 0;' 'Currency vlPreco;' '// double vlComentado = 0;' '/* double vlBloco;' '*/' \
        'const char* texto = "double vlTexto = 0;";' 'double largura(double valorizacao);' >/dev/null
    [ "$(rodar "$d")" = 0 ] || erro "taxas, quantidades, comentário ou texto contaram: $(cat "$d.out")"
}
caso_declarado_retirada() {   # a site taken out: the table asks to be lowered
    local d="$tmp/declarado_retirada"; copia "$d"
    local linha arq permitidas
    linha=$(awk "/^: <<'DECLARACOES'/{f=1;next} /^DECLARACOES\$/{f=0} f && NF>=3 {print NR\":\"\$1\":\"\$2; exit}" "$d/$script")
    [ -n "$linha" ] || { echo "(tabela de declarações vazia: caso pulado)"; return; }
    IFS=: read -r n arq permitidas <<<"$linha"
    sed -i "${n}s/^\\(\\S*\\s*\\)$permitidas/\\1$((permitidas + 1))/" "$d/$script"
    [ "$(rodar "$d")" = 1 ] || erro "tabela de declarações acima do que há: passou"
    grep -q "^$script:$n: $arq holds $permitidas money-named doubles where the table allows $((permitidas + 1))" "$d.out" ||
        erro "tabela de declarações acima do que há: linha $script:$n não dita: $(cat "$d.out")"
}

terminar "A verificação do dinheiro em double pega cada conversão e cada double de dinheiro plantados." \
    caso_novo caso_listado caso_comentario caso_retirada \
    caso_declarado_novo caso_declarado_tarifa caso_declarado_listado caso_declarado_nao_conta caso_declarado_retirada
