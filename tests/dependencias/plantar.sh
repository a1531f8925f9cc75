#!/usr/bin/env bash
# The dependency check against planted breaches: for each case of the table
# below, a copy of the sources gets one breach (or one harmless include), the
# check runs on the copy, and its list must differ from the list of the
# unplanted copy by exactly the expected lines (file:line: and the start of
# the text). The rest of the tree may hold breaches of its own: only the
# difference counts.
# Usage: tests/dependencias/plantar.sh [source folder]
set -uo pipefail
fontes="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
script=scripts/verificar-dependencias.sh
pastas="platform core devices fiscal payment printing customers sale startup app"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The unplanted copy, and what the check says of it.
mkdir -p "$tmp/base/scripts"
for p in $pastas; do cp -a "$fontes/$p" "$tmp/base/"; done
cp "$fontes/$script" "$fontes/scripts/checagem.py" "$tmp/base/scripts/"
# The cases reach the main window's inside through this header.
[ -f "$tmp/base/sale/screen/FrmPrincipalInterno.h" ] || echo '#pragma once' >"$tmp/base/sale/screen/FrmPrincipalInterno.h"

rodar() {   # folder -> .out, .err, .rc beside it
    (cd "$1" && bash "$script" "$1" >"$1.out" 2>"$1.err"; echo $? >"$1.rc")
}
rodar "$tmp/base"

raiz=        # the copy a case plants in
esperado=    # file of expected line starts, one a line

# Appends lines to a file of the copy (creating it) and prints the number of
# the first one.
plantar() {
    local arq="$raiz/$1"; shift
    mkdir -p "$(dirname "$arq")"
    [ -s "$arq" ] && [ -n "$(tail -c1 "$arq")" ] && echo >>"$arq"
    local n=$(( $( [ -f "$arq" ] && wc -l <"$arq" || echo 0 ) + 1 ))
    printf '%s\n' "$@" >>"$arq"
    echo "$n"
}
espera() { printf '%s\n' "$1" >>"$esperado"; }

# Puts an exemption line in the copy's table and prints its line number.
isentar() {
    local n; n=$(grep -n "^ISENCOES\$" "$raiz/$script" | tail -1 | cut -d: -f1)
    sed -i "${n}i $1" "$raiz/$script"
    echo "$n"
}

# An existing .cpp of core/: lines appended to it shift nothing of the list.
um_cpp_de_core() { (cd "$raiz" && ls core/*.cpp | head -1); }

alvo_acima() { plantar payment/PlantadoAlvo.h '#pragma once' 'struct PlantadoAlvo {};' >/dev/null; }

# ---- The cases ------------------------------------------------------------

caso_aspas_acima() {        # core/ includes a header of payment/ by its path
    alvo_acima
    local n; n=$(plantar core/Plantado.cpp '#include "payment/PlantadoAlvo.h"')
    espera "core/Plantado.cpp:$n: payment/PlantadoAlvo.h ("
}

caso_relativa_acima() {     # ../ from core/, and ../ from fiscal/item/ to fiscal/
    alvo_acima
    local f n; f=$(um_cpp_de_core)
    n=$(plantar "$f" '#include "../payment/PlantadoAlvo.h"')
    espera "$f:$n: payment/PlantadoAlvo.h ("
    plantar fiscal/PlantadoNota.h '#pragma once' >/dev/null
    n=$(plantar fiscal/item/Plantado.cpp '#include "./../PlantadoNota.h"')
    espera "fiscal/item/Plantado.cpp:$n: fiscal/PlantadoNota.h ("
}

caso_angulos_acima() {      # <payment/...> is a project header: it exists under the root
    alvo_acima
    local f n; f=$(um_cpp_de_core)
    n=$(plantar "$f" '#  include <payment/PlantadoAlvo.h>')
    espera "$f:$n: payment/PlantadoAlvo.h ("
}

caso_escondida() {          # a file that includes only lower headers, one of which reaches payment/
    alvo_acima
    plantar core/PlantadoBaixo.h '#pragma once' '#include "payment/PlantadoAlvo.h"' >/dev/null
    plantar core/PlantadoMeio.h '#pragma once' '#include "PlantadoBaixo.h"' >/dev/null
    plantar core/PlantadoUsa.cpp '#include "core/PlantadoMeio.h"' >/dev/null
    espera "core/PlantadoBaixo.h:2: payment/PlantadoAlvo.h ("
    espera "core/PlantadoMeio.h:2: core/PlantadoBaixo.h -> payment/PlantadoAlvo.h ("
    espera "core/PlantadoUsa.cpp:1: core/PlantadoMeio.h -> core/PlantadoBaixo.h -> payment/PlantadoAlvo.h ("
}

caso_interno() {            # startup/ reaches the main window's inside through a header it may include
    plantar sale/screen/PlantadoPonte.h '#pragma once' '#include "sale/screen/FrmPrincipalInterno.h"' >/dev/null
    plantar startup/Plantado.cpp '#include "sale/screen/PlantadoPonte.h"' >/dev/null
    espera "startup/Plantado.cpp:1: sale/screen/PlantadoPonte.h -> sale/screen/FrmPrincipalInterno.h ("
}

caso_principal() {          # a payment/ form talks to the global sale screen
    plantar payment/FrmPlantado.cpp \
        'void plantado() {' \
        '    auto empresa = Principal->vEmpresa;' \
        '    auto *tela = ::Principal;' \
        '    auto x = ( Principal );' \
        '}' >/dev/null
    espera "payment/FrmPlantado.cpp:2: the global Principal ("
    espera "payment/FrmPlantado.cpp:3: the global Principal ("
    espera "payment/FrmPlantado.cpp:4: the global Principal ("
}

caso_isencao_sem_razao() {
    local n; n=$(isentar 'core/PlantadoQualquer.cpp ordem')
    espera "$script:$n: exemption \"core/PlantadoQualquer.cpp ordem\" without a reason"
}

caso_isencao_que_sobra() {  # an exemption with a reason but no breach left to excuse
    local n; n=$(isentar 'core/PlantadoQualquer.cpp ordem planted: nothing to excuse')
    espera "$script:$n: exemption \"core/PlantadoQualquer.cpp ordem\" excuses nothing"
}

caso_isencao_com_razao() {  # an exemption with its reason excuses its file's breach, and only that rule
    alvo_acima
    plantar core/Plantado.cpp '#include "payment/PlantadoAlvo.h"' 'void f() { Principal->x(); }' >/dev/null
    isentar 'core/Plantado.cpp ordem planted: the test excuses it' >/dev/null
    espera "core/Plantado.cpp:2: the global Principal ("
}

caso_fora_da_ordem() {      # a file straight in sale/, which is no folder of the order
    plantar sale/Solto.cpp 'int solto = 0;' >/dev/null
    espera "sale/Solto.cpp:1: file in no folder of the order"
}

caso_inofensivas() {        # same level, lower level, same room, system headers, comments, texts, members
    alvo_acima
    plantar fiscal/item/PlantadoItem.h '#pragma once' >/dev/null
    plantar sale/screen/PlantadoPonte.h '#pragma once' '#include "sale/screen/FrmPrincipalInterno.h"' >/dev/null
    plantar payment/PlantadoInofensivo.cpp \
        '#include "payment/PlantadoAlvo.h"' \
        '#include "./PlantadoAlvo.h"' \
        '#include "../payment/PlantadoAlvo.h"' \
        '#include "fiscal/item/PlantadoItem.h"' \
        '#include <fiscal/item/PlantadoItem.h>' \
        '#include <vector>' \
        '#include <QString>' \
        '#include "naoexiste/Nada.h"' \
        '// #include "sale/screen/FrmPrincipal.h"' \
        '/*' \
        '#include "startup/Nada.h" #include "sale/screen/FrmPrincipal.h"' \
        '*/' \
        'struct Tela;' \
        'void f(Tela &tela, Tela *p, TPrincipal *q) {' \
        '    tela.Principal = p->Principal; // Principal->x' \
        '    p -> Principal = Tela::Principal2; /* ::Principal */' \
        '    auto a = "Principal->vEmpresa", b = R"x(::Principal)x";' \
        "    auto c = '\"'; auto d = Outra::Principal; auto e = Modelo<int>::Principal;" \
        '    auto g = PrincipalX + ConfiguracoesPrincipal;' \
        '}' >/dev/null
    plantar sale/dialogs/PlantadoDialogo.cpp \
        '#include "sale/screen/PlantadoPonte.h"' \
        '#include "../screen/FrmPrincipalInterno.h"' \
        '#include "sale/store/PlantadoLoja.h"' \
        'void g() { Principal->mostrar(); ::Principal->x(); }' >/dev/null
    plantar sale/store/PlantadoLoja.h '#pragma once' >/dev/null
    plantar startup/PlantadoInicio.cpp \
        '#include "sale/screen/FrmPrincipal.h"' \
        'void h() { Principal = nullptr; }' >/dev/null
}

casos="aspas_acima relativa_acima angulos_acima escondida interno principal
       isencao_sem_razao isencao_que_sobra isencao_com_razao fora_da_ordem inofensivas"

# ---- Running them ---------------------------------------------------------

# The breaches listed (the clean tree's closing line is no breach).
lista() { grep -vxF 'Dependências em uma direção: nenhuma inclusão fora da regra.' "$1" | sort; }

falhas=0
reprovar() { echo "FALHOU $1: $2"; falhas=$((falhas + 1)); }

for caso in $casos; do
    antes=$falhas
    raiz="$tmp/$caso"; esperado="$tmp/$caso.esperado"; : >"$esperado"
    cp -a "$tmp/base" "$raiz"
    "caso_$caso"
    rodar "$raiz"
    novas="$(comm -13 <(lista "$tmp/base.out") <(lista "$raiz.out"))"
    sumidas="$(comm -23 <(lista "$tmp/base.out") <(lista "$raiz.out"))"
    [ -z "$sumidas" ] || reprovar "$caso" "lines gone from the list: $sumidas"
    while IFS= read -r inicio; do
        [ -n "$inicio" ] || continue
        casadas=$(printf '%s\n' "$novas" | awk -v i="$inicio" 'index($0, i) == 1' | wc -l)
        [ "$casadas" -eq 1 ] || reprovar "$caso" "expected one line beginning «$inicio», got $casadas"
    done <"$esperado"
    n_esperadas=$(grep -c . "$esperado")
    n_novas=$(printf '%s' "$novas" | grep -c .)
    [ "$n_novas" -eq "$n_esperadas" ] || reprovar "$caso" "expected $n_esperadas new lines, got $n_novas:
$novas"
    if [ "$n_esperadas" -gt 0 ]; then
        [ "$(cat "$raiz.rc")" -eq 1 ] || reprovar "$caso" "exit $(cat "$raiz.rc"), expected 1"
        grep -qF 'Dependências fora da direção: veja as inclusões listadas acima.' "$raiz.err" ||
            reprovar "$caso" "no closing message on stderr: $(cat "$raiz.err")"
    else
        [ "$(cat "$raiz.rc")" -eq "$(cat "$tmp/base.rc")" ] ||
            reprovar "$caso" "exit $(cat "$raiz.rc"), the unplanted copy $(cat "$tmp/base.rc")"
    fi
    [ "$falhas" -gt "$antes" ] || echo "ok $caso"
    rm -rf "$raiz"
done

# A tree without breaches passes, with the closing message on stdout.
limpa="$tmp/limpa"
mkdir -p "$limpa/scripts" "$limpa/platform" "$limpa/core" "$limpa/sale/screen" "$limpa/app"
cp "$fontes/$script" "$fontes/scripts/checagem.py" "$limpa/scripts/"
echo '#pragma once' >"$limpa/platform/Base.h"
printf '#include "platform/Base.h"\n#include <vector>\n' >"$limpa/core/Uso.cpp"
echo '#pragma once' >"$limpa/sale/screen/FrmPrincipalInterno.h"
printf '#pragma once\nextern int *Principal;\n' >"$limpa/sale/screen/FrmPrincipal.h"
printf '#include "FrmPrincipal.h"\n#include "FrmPrincipalInterno.h"\nint *Principal = nullptr;\n' >"$limpa/sale/screen/FrmPrincipal.cpp"
printf '#include "sale/screen/FrmPrincipal.h"\nint main() { return *Principal; }\n' >"$limpa/app/main.cpp"
rodar "$limpa"
if [ "$(cat "$limpa.rc")" -ne 0 ] ||
   [ "$(cat "$limpa.out")" != 'Dependências em uma direção: nenhuma inclusão fora da regra.' ] ||
   [ -s "$limpa.err" ]; then
    reprovar limpa "exit $(cat "$limpa.rc"): $(cat "$limpa.out" "$limpa.err")"
else
    echo "ok limpa"
fi

if [ "$falhas" -gt 0 ]; then
    echo "$falhas falha(s) nos casos plantados."
    exit 1
fi
echo "Todos os casos plantados foram apontados."
