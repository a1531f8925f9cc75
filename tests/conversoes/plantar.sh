#!/usr/bin/env bash
# The money-conversion check against planted conversions: a copy of the
# sources passes the check as it is; then, one case at a time, a copy gets a
# new conversion of a Currency to a double (in a new file, in a file the table
# lists, through a pointer) and the check must fail naming exactly that file
# and line; a conversion written in a comment or a text must not count, and a
# conversion taken away must make the check ask for its table line lowered.
# Usage: tests/conversoes/plantar.sh [source folder]
set -uo pipefail
fontes="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
script=scripts/verificar-conversoes-moeda.sh
pastas="platform core devices fiscal payment printing customers sale startup app"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
falhou=0

copia() {   # a fresh copy of the sources in $1
    rm -rf "$1"; mkdir -p "$1/scripts"
    for p in $pastas; do cp -a "$fontes/$p" "$1/"; done
    cp "$fontes/$script" "$1/$script"
}
rodar() {   # folder -> its output in .out, exit code echoed
    (cd "$1" && bash "$script" "$1" >"$1.out" 2>"$1.err"; echo $?)
}
# Appends lines to a file of the copy and prints the number of the first.
plantar() {
    local arq="$1/$2"; shift 2
    mkdir -p "$(dirname "$arq")"
    [ -s "$arq" ] && [ -n "$(tail -c1 "$arq")" ] && echo >>"$arq"
    local n=$(( $( [ -f "$arq" ] && wc -l <"$arq" || echo 0 ) + 1 ))
    printf '%s\n' "$@" >>"$arq"
    echo "$n"
}
erro() { echo "FALHOU: $*"; falhou=1; }

copia "$tmp/base"
[ "$(rodar "$tmp/base")" = 0 ] || erro "a cópia sem nada plantado não passa: $(cat "$tmp/base.out")"

# Each case: a new conversion where the check must name it.
caso_novo() {      # a file of its own, not in the table
    local d="$tmp/novo"; copia "$d"
    local n; n=$(plantar "$d" core/Plantado.cpp '#include "platform/money/Currency.h"' \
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
    local n; n=$(plantar "$d" "$arq" 'static long double plantadoNaLista(const Currency* c) { return c->paraExtended(); }')
    [ "$(rodar "$d")" = 1 ] || erro "arquivo listado: a conversão passou"
    grep -q "^$arq:$n: Currency turned into a double: .* where the table allows" "$d.out" ||
        erro "arquivo listado: linha esperada $arq:$n não dita: $(cat "$d.out")"
}
caso_comentario() {   # in a comment, a block comment and a text: nothing
    local d="$tmp/comentario"; copia "$d"
    plantar "$d" core/PlantadoTexto.cpp '// c.paraDouble() is what we avoid' '/* x.paraExtended()' '*/' \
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

for caso in caso_novo caso_listado caso_comentario caso_retirada; do
    "$caso"
done
[ "$falhou" = 0 ] && echo "A verificação das conversões de dinheiro pega cada conversão plantada." 
exit "$falhou"
